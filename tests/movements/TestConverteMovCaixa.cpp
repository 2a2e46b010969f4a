#include "ConversaoCaixaBancosTeste.h"

#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/ObtemPagaComoLivre.h"
#include "posting/LancaMovCaixaBanco.h"

#include <set>

namespace {

using Icone = JanelaConversor::Icone;

const QString Chave = QStringLiteral("MovCaixa");

class MovCaixa : public ConversaoCaixaBancosTeste {
protected:
    void SetUp() override
    {
        ConversaoCaixaBancosTeste::SetUp();
        InsereTipoCaixaBanco(destino, QStringLiteral("XRC"), QStringLiteral("X1RCD"), QStringLiteral("NA"),
                             QStringLiteral("R+"));
        InsereTipoCaixaBanco(destino, QStringLiteral("XPG"), QStringLiteral("X1PGC"), QStringLiteral("NA"),
                             QStringLiteral("P-"));
        InsereTipoCaixaBanco(destino, QStringLiteral("XNA"), QStringLiteral("X1TRD"), QStringLiteral("NA"),
                             QStringLiteral("NA"));
    }

    QStringList FormasPagamento(const QString &condicao = QStringLiteral("Tipo='XRC'"))
    {
        return Coluna(destino, QStringLiteral("select PagaComo from MovCaixa where ") + condicao
                                   + QStringLiteral(" order by NumRegisto"));
    }
};

TEST_F(MovCaixa, MovimentoEscritoComAsColunasDaSeccao)
{
    MovimentoCaixa m;
    m.codi = QStringLiteral(" 0012 ");
    m.num1 = QStringLiteral("77");
    m.desc = QStringLiteral("  Recebimento de O'Neil ");
    m.valo = QStringLiteral("12.34");
    const int32_t n = InsereMovimentoCaixa(staging, m);

    Converte(Chave);

    const QVariantMap linha = PrimeiraLinha(destino, QStringLiteral("select * from MovCaixa"));
    const Colunas escritas = {
        {"Caixa", "12"},   {"Data", "2005-03-15"}, {"Tipo", "XRC"},       {"Numero", "00000077"}, {"Ano", "2005"},
        {"Afecta", "R+"},  {"Observa", "  Recebimento de O'Neil "},    {"PagaComo", ""},       {"ValorTotal", "12.34"},
        {"Desconto1", "0"}, {"Desconto2", "0"},    {"Desconto3", "0"},    {"Desconto4", "0"},     {"Tabiva1", ""},
        {"Tabiva2", ""},   {"Tabiva3", ""},        {"Tabiva4", ""},       {"Cambio", ""},         {"ValCambio", "1"},
        {"NomeEntidade", ""}, {"IvaIntra1", "0"},  {"IvaIntra2", "0"},    {"IvaIntra3", "0"},     {"IvaIntra4", "0"},
        {"Utilizador", "00"},
    };
    const Colunas deixadas = {
        {"Valor1", nullptr}, {"Valor2", nullptr}, {"Valor3", nullptr}, {"Valor4", nullptr},
        {"ValIva1", nullptr}, {"ValIva2", nullptr}, {"ValIva3", nullptr}, {"ValIva4", nullptr},
        {"TaxIva1", nullptr}, {"TaxIva2", nullptr}, {"TaxIva3", nullptr}, {"TaxIva4", nullptr}, {"Hora", nullptr},
    };
    ComparaColunas(linha, escritas, "caixa");
    ComparaColunas(linha, deixadas, "caixa");
    TodasDefinidas(linha, {&escritas, &deixadas}, "caixa");

    EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), n), QStringLiteral("S"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='XRC'")).toString(),
              QStringLiteral("00000077"));
    EXPECT_EQ(janela.estados.last(), QStringLiteral("\r\nMovimentos de Caixa -> XRC // 00000077 // 2005-03-15"));
    EXPECT_EQ(janela.maximo, 2);
    EXPECT_EQ(janela.valor, 1);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// Cash box, number and series from the source fields.
TEST_F(MovCaixa, CaixaNumeroESerie)
{
    struct Caso {
        const char *codi, *num1;
        const char *caixa, *numero, *ultNumero;
    };
    const Caso casos[] = {
        {"7", "5", "7", "00000005", "00000005"},
        {" 0012 ", "", "12", "00000000", "00000005"},
        {"CX'1", "6", "´1", "00000006", "00000006"},
        // Longer than 8: whole; as text it is below a series at 9, which stays.
        {"01", "90000000", "01", "90000000", "90000000"},
        {"01", "1234567890", "01", "1234567890", "90000000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.num1);
        destino.Executa(QStringLiteral("delete from MovCaixa"));
        destino.ConfirmaGrupo();
        MovimentoCaixa m;
        m.codi = QString::fromUtf8(c.codi);
        m.num1 = QString::fromUtf8(c.num1);
        InsereMovimentoCaixa(staging, m);
        Converte(Chave);
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Caixa || '|' || Numero from MovCaixa")),
                  QStringList{QString::fromUtf8(c.caixa) + QLatin1Char('|') + QString::fromUtf8(c.numero)});
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='XRC'")).toString(),
                  QString::fromUtf8(c.ultNumero));
    }
}

// Lines under one type, number and year: the first with an empty payment
// form, each later one under the next free form, reported.
TEST_F(MovCaixa, DocumentoRepetidoTomaFormaLivre)
{
    for (const char *valo : {"10", "20", "30"}) {
        MovimentoCaixa m;
        m.valo = QString::fromLatin1(valo);
        InsereMovimentoCaixa(staging, m);
    }
    // Another year and another number are other documents.
    MovimentoCaixa outroAno;
    outroAno.data = QStringLiteral("15/03/2006");
    InsereMovimentoCaixa(staging, outroAno);
    MovimentoCaixa outroNumero;
    outroNumero.num1 = QStringLiteral("2");
    InsereMovimentoCaixa(staging, outroNumero);

    Converte(Chave);

    EXPECT_EQ(FormasPagamento(QStringLiteral("Ano='2005' and Numero='00000001'")),
              (QStringList{QStringLiteral(""), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(FormasPagamento(QStringLiteral("Ano='2006' or Numero='00000002'")),
              (QStringList{QStringLiteral(""), QStringLiteral("")}));
    EXPECT_EQ(LinhasRelatorio(),
              (QStringList{QStringLiteral("Doc. Caixa REPETIDO -> XRC nº 00000001 -> Forma de pagamento 0"),
                           QStringLiteral("Doc. Caixa REPETIDO -> XRC nº 00000001 -> Forma de pagamento 1")}));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCX03"), QStringLiteral("Convertido='N'")), 0);
    EXPECT_TRUE(janela.mensagens.empty());
}

// 66 lines of one document are written (empty, "0", the 63 candidates, "K");
// the 67th stops the section with its message, and it and every later row
// stay for another run.
TEST_F(MovCaixa, SessentaESeteLinhasParamNaUltima)
{
    for (int i = 0; i < 67; ++i)
        InsereMovimentoCaixa(staging, MovimentoCaixa());
    MovimentoCaixa depois;
    depois.data = QStringLiteral("16/03/2005");
    depois.num1 = QStringLiteral("2");
    const int32_t nDepois = InsereMovimentoCaixa(staging, depois);

    Converte(Chave);

    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto,
              QStringLiteral("Excedeu o limite de registos repetidos\r\nNão pode Importar os Movimentos de Caixa."));
    EXPECT_EQ(janela.mensagens[0].icone, Icone::Erro);
    EXPECT_EQ(janela.mensagens[0].titulo, JanelaConversor::TituloPrograma());

    const QStringList formas = FormasPagamento();
    ASSERT_EQ(formas.size(), 66);
    EXPECT_EQ(formas, QStringList{QStringLiteral("")} + QStringList{QStringLiteral("0")} + CandidatosPagaComo()
                          + QStringList{QStringLiteral("K")});
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCX03"), QStringLiteral("Convertido='N'")), 2);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), nDepois), QStringLiteral("N"));
    EXPECT_EQ(LinhasRelatorio().size(), 65);
    EXPECT_EQ(LinhasRelatorio().last(), QStringLiteral("Doc. Caixa REPETIDO -> XRC nº 00000001 -> Forma de pagamento K"));

    // The next run stops at the same row, writing nothing.
    janela.mensagens.clear();
    Converte(Chave);
    EXPECT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCaixa")), 66);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), nDepois), QStringLiteral("N"));

    // With the delete option too, the same 66 again; stopped by its rule, the
    // row has finished, and holds no other back.
    janela.mensagens.clear();
    Converte(Chave, 1);
    EXPECT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCaixa")), 66);
    EXPECT_TRUE(LinhasPorConcluir(destino).isEmpty()) << LinhasPorConcluir(destino).join(QLatin1Char(' ')).toStdString();
}

// Rows without an amount or a cash box are not read; a kind without type is
// reported and stays; a row without a date is reported and stays; a type that
// leaves the cash alone is written all the same.
TEST_F(MovCaixa, FiltroTipoInexistenteDataVaziaEAfectaNA)
{
    MovimentoCaixa zero;
    zero.valo = QStringLiteral("0");
    const int32_t nZero = InsereMovimentoCaixa(staging, zero);
    MovimentoCaixa negativo;
    negativo.valo = QStringLiteral("-3");
    const int32_t nNegativo = InsereMovimentoCaixa(staging, negativo);
    MovimentoCaixa semCaixa;
    semCaixa.codi = QString();
    const int32_t nSemCaixa = InsereMovimentoCaixa(staging, semCaixa);
    MovimentoCaixa semTipo;
    semTipo.num2 = QStringLiteral("zz");
    semTipo.num1 = QStringLiteral("3");
    const int32_t nSemTipo = InsereMovimentoCaixa(staging, semTipo);
    MovimentoCaixa semData;
    semData.data = QString();
    semData.num1 = QStringLiteral("4");
    const int32_t nSemData = InsereMovimentoCaixa(staging, semData);
    MovimentoCaixa na;
    na.num2 = QStringLiteral("TR");
    na.num1 = QStringLiteral("5");
    const int32_t nNa = InsereMovimentoCaixa(staging, na);

    Converte(Chave);

    for (int32_t n : {nZero, nNegativo, nSemCaixa, nSemTipo, nSemData})
        EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), n), QStringLiteral("N")) << n;
    EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), nNa), QStringLiteral("S"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || '|' || Afecta from MovCaixa")),
              QStringList{QStringLiteral("XNA|NA")});
    EXPECT_EQ(LinhasRelatorio(),
              (QStringList{QStringLiteral("Movimento de Caixa sem Data-> X1RCD nº 00000004 (ZdCx03 NumRegisto %1)").arg(nSemData),
                           QStringLiteral("Tipo de Movimento não Encontrado-> X1ZZD nº 00000003")}));
    EXPECT_EQ(janela.maximo, 7);
    EXPECT_EQ(janela.valor, 3);
}

// Flags set back while the documents stay (a crash inside the delete option
// leaves them so): the record of the conversion puts them right, and nothing
// is written twice.
TEST_F(MovCaixa, MarcasRepostasSemEliminarNadaEscrevemDeNovo)
{
    const int32_t n = InsereMovimentoCaixa(staging, MovimentoCaixa());
    Converte(Chave);
    staging.Executa(QStringLiteral("update ZDCX03 set Convertido='N'"));
    staging.ConfirmaGrupo();
    Converte(Chave);
    EXPECT_EQ(FormasPagamento(), (QStringList{QStringLiteral("")}));
    EXPECT_EQ(LinhasRelatorio(), QStringList());
    EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), n), QStringLiteral("S"));
}

// The delete option removes and converts again exactly this row's
// movements: the opening cash balances stay, and each line is there once
// under the payment form it had.
TEST_F(MovCaixa, EliminarPoupaSaldosIniciais)
{
    std::vector<int32_t> linhas;
    for (int i = 0; i < 3; ++i)
        linhas.push_back(InsereMovimentoCaixa(staging, MovimentoCaixa()));
    {
        // What the opening balances leave, under their own row.
        SeccaoConversao saldos(destino, staging, QStringLiteral("ZDCX02"));
        OrigemConversao origem(QStringLiteral("ZdCx02"), 1);
        const Montante z;
        const QString v;
        ASSERT_TRUE(LancaMovCaixa(destino, QStringLiteral("01"), QStringLiteral("2014-01-01"), QStringLiteral("R+"),
                                  QStringLiteral("SIC"), QStringLiteral("00000001"), QStringLiteral("D"), z, z, z, z, z,
                                  z, z, z, z, z, z, z, v, v, v, v, z, z, z, z, Dinheiro("500"),
                                  QStringLiteral("Saldo Inicial"), v, v));
        destino.ConfirmaGrupo();
    }
    Converte(Chave);
    ASSERT_EQ(Conta(destino, QStringLiteral("MovCaixa")), 4);

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        janela.relatorio.clear();
        Converte(Chave, 1);
        EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela MOVCAIXA...")));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || ' ' || PagaComo from MovCaixa order by Tipo, PagaComo")),
                  (QStringList{QStringLiteral("SIC D"), QStringLiteral("XRC "), QStringLiteral("XRC 0"),
                               QStringLiteral("XRC 1")}));
        for (int32_t n : linhas)
            EXPECT_EQ(Convertido(QStringLiteral("ZDCX03"), n), QStringLiteral("S"));
        EXPECT_EQ(LinhasRelatorio().size(), 2);
    }
}

} // namespace
