/*
 * Checks that every posting routine records the target row it writes in RegistosConvertidos, using
 * the open section and the current origin row. The routines covered are client, supplier, product
 * opening balance, cash and bank. A call that writes no row must record nothing. The fixture seeds
 * the SIX series, product P1, client C1 and supplier F1, and the helpers post one row each. One
 * section, ZDXX02, stays open across all cases. Each case runs under a fresh origin number, and
 * afterwards the record list must equal the earlier list, plus one entry when a row was written.
 */
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LancaMovCaixaBanco.h"
#include "posting/LancaMovTerceiro.h"
#include "posting/LancaSaldoInicialProduto.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <functional>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// Each posting routine records the row it writes under the conversion under
// way, so that the delete option of that conversion removes exactly it.
class LancamentosRegistadosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        InsereTipoMovimento(destino, QStringLiteral("SIX"), "00000001");
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {U("P1"), U("Produto")});
        Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo")}, {U("C1")});
        Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo")}, {U("F1")});
    }

    // contribuinte is a named variable because LancaMovCliente takes that argument as a modifiable
    // reference.
    void Cliente(const char *codigo)
    {
        QString contribuinte;
        // z is a default-constructed amount passed for every amount argument except the two totals
        // of 10.
        const Montante z, total = Dinheiro("10");
        LancaMovCliente(destino, U(codigo), U("00000002"), U("2016-01-01"), U("2016"), U("2016-01-01"), contribuinte,
                        U("SIX"), 0, U("CL"), U("D+"), U(""), U("Saldo Inicial"), U(""), z, z, z, z, z, z, z, z,
                        total, total, true);
    }

    void Fornecedor(const char *codigo)
    {
        const Montante z, total = Dinheiro("10");
        LancaMovFornece(destino, U(codigo), U("00000002"), U("2016-01-01"), U("2016"), U("2016-01-01"), U(""),
                        U("SIX"), 0, U("FO"), U("C+"), U(""), U("Saldo Inicial"), U(""), z, z, z, z, z, z, z, z,
                        total, total, true);
    }

    void Produto(const char *codigo)
    {
        QString c = U(codigo);
        LancaSaldoInicialProduto(staging, destino, U("001"), c, Dinheiro("2"), Dinheiro("1.5"), U("SIX"),
                                 U("00000002"), U("2016-01-01"), U("2016"), U("E+"));
    }

    // The cash and bank helpers return the routine's result, so a case can tell a posted row from
    // a refused one.
    bool Caixa(const char *afecta)
    {
        const Montante z;
        const QString v;
        return LancaMovCaixa(destino, U("01"), U("2016-01-01"), U(afecta), U("SIX"), U("00000002"), U("D"), z, z, z,
                             z, z, z, z, z, z, z, z, z, v, v, v, v, z, z, z, z, Dinheiro("10"), U("Saldo Inicial"), v,
                             v);
    }

    bool Banco(const char *conta)
    {
        return LancaMovBanco(destino, U("01"), U(conta), U("2016-01-01"), U("D+"), U("SIX"), U("00000002"), U("D"),
                             Dinheiro("10"), U(""), U(""), U("Saldo Inicial"), U(""), U("001"));
    }

    // What RegistosConvertidos holds for the section: "table:row" of each target row.
    QStringList Registados()
    {
        QStringList r;
        Registos l;
        l.Abre(destino, QStringLiteral("select TabelaOrigem, NumRegistoOrigem, TabelaDestino, NumRegistoDestino "
                                       "from RegistosConvertidos where Seccao='ZDXX02' order by NumRegisto"));
        // Each entry reads as "ZDXX01/3 MovFornece:1", meaning origin table/origin row, then
        // target table:target row. Ordering by NumRegisto puts the newest record last.
        for (; !l.Fim(); l.MoveSeguinte())
            r << l.Valor(0).toString() + QLatin1Char('/') + l.Valor(1).toString() + QLatin1Char(' ')
                     + l.Valor(2).toString() + QLatin1Char(':') + l.Valor(3).toString();
        return r;
    }
};

struct CasoRegisto {
    const char *nome;
    const char *tabela;
    std::function<void()> lanca;
    // escreve tells whether the case should add exactly one record.
    bool escreve;
};

TEST_F(LancamentosRegistadosTeste, CadaLinhaEscritaFicaRegistadaNaSeccao)
{
    // A missing client is still written and recorded, but a missing product writes nothing. The
    // second identical cash call is refused. The bank call fails with an over-long account.
    const CasoRegisto casos[] = {
        {"cliente", "MovCliente", [this] { Cliente("C1"); }, true},
        {"cliente que falta", "MovCliente", [this] { Cliente("C9"); }, true},
        {"fornecedor", "MovFornece", [this] { Fornecedor("F1"); }, true},
        {"produto", "MovProduto", [this] { Produto("P1"); }, true},
        {"produto que falta", "MovProduto", [this] { Produto("P9"); }, false},
        {"caixa", "MovCaixa", [this] { EXPECT_TRUE(Caixa("R+")); }, true},
        {"caixa recusada", "MovCaixa", [this] { EXPECT_FALSE(Caixa("R+")); }, false},
        {"banco", "MovBanco", [this] { EXPECT_TRUE(Banco("PT1")); }, true},
        {"banco que falha", "MovBanco", [this] { EXPECT_FALSE(Banco("PT123456789012345678901")); }, false},
    };
    SeccaoConversao seccao(destino, staging, QStringLiteral("ZDXX02"));
    int origem = 0;
    for (const auto &c : casos) {
        const QStringList antes = Registados();
        {
            // The origin is closed by its scope before the check. It is given as ZdXx01 but
            // recorded as ZDXX01.
            OrigemConversao o(QStringLiteral("ZdXx01"), ++origem);
            c.lanca();
        }
        QStringList esperados = antes;
        if (c.escreve) {
            // The highest NumRegisto in the target table is taken as the row this case just wrote.
            const QVariant n = Valor(destino, QStringLiteral("select max(NumRegisto) from ") + U(c.tabela));
            esperados << QStringLiteral("ZDXX01/%1 %2:%3").arg(origem).arg(U(c.tabela), n.toString());
        }
        EXPECT_EQ(Registados(), esperados) << c.nome;
    }
}

} // namespace
