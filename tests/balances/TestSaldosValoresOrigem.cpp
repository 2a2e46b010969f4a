// Source values the opening balances meet in real files: a code too long for
// the target, a series at the end of its column.
#include "SaldosTeste.h"

namespace {

// A client or product whose code is too long for the target has no entity
// there: its balance is named, and the code widens no code after it.
TEST_F(SaldosTeste, CodigoMaiorQueAColunaNomeadoSemAlargar)
{
    const char *longo = "123456789012345678901";
    struct Caso {
        const char *chave, *mestre, *saldos;
        int16_t *largura;
        const char *codigo; // of the entity after the long one, filled to 10
        const char *relatorio;
    };
    const Caso casos[] = {
        {"ZdCl02", "ZdCl01", "ZdCl02", &TamCodCliente, "0000000005",
         "Saldo Inicial não Lançado-> Cliente 123456789012345678901 (código com mais de 20 caracteres) inexistente "
         "(ZdCl02 NumRegisto 1)"},
        {"ZdPr02", "ZdPr01", "ZdPr02", &TamCodProduto, "0000000005",
         "Saldo Inicial não Lançado-> Produto 123456789012345678901 (código com mais de 20 caracteres) inexistente "
         "(ZdPr02 NumRegisto 1)"},
    };
    Cliente("0000000005");
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {U("0000000005"), U("Produto 5")});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        janela.relatorio.clear();
        *c.largura = 10;
        Mestre(c.mestre, longo);
        Mestre(c.mestre, "5");
        const bool produto = QString::fromLatin1(c.chave) == QLatin1String("ZdPr02");
        Saldo(c.saldos, longo, 2014, "10", "0", produto ? "1" : nullptr);
        Saldo(c.saldos, "5", 2014, "20", "0", produto ? "1" : nullptr);

        Converte(c.chave);

        EXPECT_EQ(*c.largura, 10);
        EXPECT_EQ(LinhasRelatorio(), QStringList{U(c.relatorio)});
        const QString tabela = produto ? QStringLiteral("MovProduto") : QStringLiteral("MovCliente");
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Codigo from ") + tabela), QStringList{U(c.codigo)});
    }
}

// Opening documents numbered by a series at the end of its column: no number
// is left for them, so each balance is left unposted and named with its row;
// the series stays where it was. By the posting routine (clients) as by the
// section itself (banks).
TEST_F(SaldosTeste, SerieNoFimDaColunaNaoNumera)
{
    struct Caso {
        const char *chave, *tipo, *tabela, *relatorio;
    };
    const Caso casos[] = {
        {"ZdCl02", "SCD", "MovCliente",
         "Série Esgotada-> Tipo SCD Doc nº 100000000 Dt: 2016-01-01 (o número tem mais de 8 caracteres): documento "
         "não convertido (ZdCl02, NumRegisto 1)"},
        {"ZdBc02", "SBD", "MovBanco",
         "Série Esgotada-> Tipo SBD Doc nº 100000000 Dt: 2016-01-01 (o número tem mais de 8 caracteres): documento "
         "não convertido (ZdBc02, NumRegisto 1)"},
    };
    Mestre("ZdCl01", "1");
    Cliente("1");
    Saldo("ZdCl02", "1", 2014, "10", "0");
    Mestre("ZdBc01", "101");
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {U("01"), U("101")});
    Saldo("ZdBc02", "101", 2014, "10", "0");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        janela.relatorio.clear();
        DefineUltNumero(c.tipo, "99999999");
        Converte(c.chave);
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Numero from ") + U(c.tabela)), QStringList{});
        EXPECT_EQ(UltNumero(c.tipo), U("99999999"));
        EXPECT_EQ(LinhasRelatorio(), QStringList{U(c.relatorio)});
    }
}

} // namespace
