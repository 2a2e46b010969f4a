#include "ConversaoCaixaBancosTeste.h"

#include "db/ErroBD.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LancaMovCaixaBanco.h"

namespace {

const QString Chave = QStringLiteral("MovBanco");

class MovBancos : public ConversaoCaixaBancosTeste {
protected:
    void SetUp() override
    {
        ConversaoCaixaBancosTeste::SetUp();
        // A deposit and a withdrawal kind, and a kind that leaves the bank alone.
        InsereTipoCaixaBanco(destino, QStringLiteral("DEP"), QStringLiteral("BDPD"), QStringLiteral("D+"),
                             QStringLiteral("NA"));
        InsereTipoCaixaBanco(destino, QStringLiteral("LEV"), QStringLiteral("BLVC"), QStringLiteral("C+"),
                             QStringLiteral("NA"));
        InsereTipoCaixaBanco(destino, QStringLiteral("TRF"), QStringLiteral("BTRD"), QStringLiteral("NA"),
                             QStringLiteral("NA"));
    }
};

const Colunas ComunsEscritas = {
    {"ObservaReconc", ""}, {"EuroTaxa", "0"},     {"DataDesconto", ""}, {"Caixa", ""},       {"Automatico", ""},
    {"Ordem", ""},         {"LocalEmissao", ""}, {"TipoOrigem", ""},   {"NumeroOrigem", ""}, {"AnoOrigem", ""},
    {"NumCheque", ""},     {"Cambio", ""},       {"ValCambio", "1"},   {"TotalExtracto", "0"}, {"Utilizador", "00"},
};
// Left to the table.
const Colunas NaoEscritas = {{"CliFor", nullptr}, {"Terceiro", nullptr}, {"LancaReciboNoProcPreDatado", nullptr}};

TEST_F(MovBancos, MovimentoReconciliadoEChequePreDatado)
{
    MovimentoBanco m;
    m.codi = QStringLiteral("0001234");
    m.num1 = QStringLiteral("77");
    m.data = QStringLiteral("15/03/2005");
    m.valo = QStringLiteral("1234.56");
    m.desc = QStringLiteral("Depósito");
    m.obse = QStringLiteral("Nota");
    m.cons = QStringLiteral("SIM");
    const int32_t nm = InsereMovimentoBanco(staging, m);
    MovimentoBanco c;
    c.codi = QStringLiteral("0001234");
    c.num1 = QStringLiteral("500");
    c.num2 = QStringLiteral("LV");
    c.tipo = QStringLiteral("C");
    c.data = QStringLiteral("30/04/2005");
    c.valo = QStringLiteral("80");
    c.desc = QStringLiteral("Cheque");
    const int32_t nc = InsereChequePreDatado(staging, c);

    Converte(Chave);

    const QVariantMap mov = PrimeiraLinha(destino, QStringLiteral("select * from MovBanco where Tipo='DEP'"));
    const Colunas movimento = {
        {"Banco", "34"},         {"Conta", "0001234"},           {"Data", "2005-03-15"},      {"Tipo", "DEP"},
        {"Numero", "00000077"},  {"Ano", "2005"},                {"Afecta", "D+"},            {"ValorTotal", "1234.56"},
        {"Observa", "Depósito\r\nNota"}, {"DataVencimento", ""}, {"Descontou", "-"},         {"PagaComo", ""},
        {"DataSysNova", "2005-03-15"}, {"ConfRec", "S"},         {"ValReconcilia", "1234.56"},
        {"DataReconciliacao", "2005-03-15"},
    };
    ComparaColunas(mov, movimento, "movimento");
    ComparaColunas(mov, ComunsEscritas, "movimento");
    ComparaColunas(mov, NaoEscritas, "movimento");
    TodasDefinidas(mov, {&movimento, &ComunsEscritas, &NaoEscritas}, "movimento");

    const QVariantMap chq = PrimeiraLinha(destino, QStringLiteral("select * from MovBanco where Tipo='LEV'"));
    const Colunas cheque = {
        {"Banco", "34"},        {"Conta", "0001234"}, {"Data", "2005-04-30"},          {"Tipo", "LEV"},
        {"Numero", "00000500"}, {"Ano", "2005"},      {"Afecta", "C+"},                {"ValorTotal", "80"},
        {"Observa", "Cheque\r\n"}, {"DataVencimento", "2005-04-30"}, {"Descontou", "N"}, {"PagaComo", "C"},
        {"DataSysNova", "2005-04-30"}, {"ConfRec", "N"}, {"ValReconcilia", "0"},     {"DataReconciliacao", ""},
    };
    ComparaColunas(chq, cheque, "cheque");
    ComparaColunas(chq, ComunsEscritas, "cheque");
    ComparaColunas(chq, NaoEscritas, "cheque");
    TodasDefinidas(chq, {&cheque, &ComunsEscritas, &NaoEscritas}, "cheque");

    EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), nm), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), nc), QStringLiteral("S"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo in ('DEP','LEV') order by Codigo")),
              (QStringList{QStringLiteral("00000077"), QStringLiteral("00000500")}));
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Bancos -> DEP // 00000077 // 2005-03-15")));
    EXPECT_TRUE(janela.estados.contains(
        QStringLiteral("\r\nMovimentos de Bancos (pré-Datados) -> LEV // 00000500 // 2005-04-30")));
    EXPECT_EQ(janela.maximo, 3);
    EXPECT_EQ(janela.valor, 2);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// The bank is the code's last two characters as the master conversion stored
// it; the account the whole code, apostrophes kept.
TEST_F(MovBancos, BancoEContaDoCodigo)
{
    struct Caso {
        const char *codi, *banco, *conta;
    };
    const Caso casos[] = {
        {"0001234", "34", "0001234"},
        {"7", "7", "7"},
        {"  12", "12", "12"},
        {"CGD'01", "01", "CGD'01"},
        {"CGD0'", "0´", "CGD0'"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codi);
        destino.Executa(QStringLiteral("delete from MovBanco"));
        destino.ConfirmaGrupo();
        MovimentoBanco m;
        m.codi = QString::fromUtf8(c.codi);
        InsereMovimentoBanco(staging, m);
        InsereChequePreDatado(staging, m);
        Converte(Chave);
        const QStringList esperado(2, QString::fromUtf8(c.banco) + QLatin1Char('|') + QString::fromUtf8(c.conta));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Banco || '|' || Conta from MovBanco")), esperado);
    }
}

// Only the exact "SIM" reconciles; a cheque never is.
TEST_F(MovBancos, ReconciliacaoSoComSIM)
{
    struct Caso {
        const char *cons;
        bool reconciliado;
    };
    const Caso casos[] = {{"SIM", true}, {"sim", false}, {"Sim", false}, {"", false}, {" SI", false}, {"NAO", false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cons);
        destino.Executa(QStringLiteral("delete from MovBanco"));
        destino.ConfirmaGrupo();
        MovimentoBanco m;
        m.cons = QString::fromUtf8(c.cons);
        m.valo = QStringLiteral("25.5");
        InsereMovimentoBanco(staging, m);
        Converte(Chave);
        const QVariantMap linha = PrimeiraLinha(destino, QStringLiteral("select * from MovBanco"));
        if (c.reconciliado)
            ComparaColunas(linha, {{"ConfRec", "S"}, {"ValReconcilia", "25.5"}, {"DataReconciliacao", "2005-03-15"}},
                           c.cons);
        else
            ComparaColunas(linha, {{"ConfRec", "N"}, {"ValReconcilia", "0"}, {"DataReconciliacao", ""}}, c.cons);
    }
}

// Rows without a positive amount are not read; a kind without type is
// reported and stays for a later run, in either file; a type that leaves the
// bank alone is written all the same.
TEST_F(MovBancos, FiltroTipoInexistenteEAfectaNA)
{
    MovimentoBanco zero;
    zero.valo = QStringLiteral("0");
    const int32_t nZero = InsereMovimentoBanco(staging, zero);
    MovimentoBanco negativo;
    negativo.valo = QStringLiteral("-5");
    const int32_t nNegativo = InsereChequePreDatado(staging, negativo);
    MovimentoBanco semTipo;
    semTipo.num2 = QStringLiteral("xx");
    semTipo.num1 = QStringLiteral("3");
    const int32_t nSemTipo = InsereMovimentoBanco(staging, semTipo);
    const int32_t nChequeSemTipo = InsereChequePreDatado(staging, semTipo);
    MovimentoBanco na;
    na.num2 = QStringLiteral("TR");
    na.num1 = QStringLiteral("4");
    const int32_t nNa = InsereMovimentoBanco(staging, na);

    Converte(Chave);

    EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), nZero), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), nNegativo), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), nSemTipo), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), nChequeSemTipo), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), nNa), QStringLiteral("S"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || '|' || Afecta from MovBanco")),
              QStringList{QStringLiteral("TRF|NA")});
    EXPECT_EQ(LinhasRelatorio(), (QStringList{QStringLiteral("Tipo de Movimento não Encontrado-> BXXD nº 00000003"),
                                              QStringLiteral("Tipo de Movimento não Encontrado-> BXXD nº 00000003")}));
    // Every row counts for the bar, read or not.
    EXPECT_EQ(janela.maximo, 6);
    EXPECT_EQ(janela.valor, 3);
    // The row without type shows its status with an empty type.
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Bancos ->  // 00000003 // 2005-03-15")));
}

// Date order across years, then number and kind as text; the series rises
// to the highest number as text and never goes back.
TEST_F(MovBancos, OrdemDatasESerie)
{
    destino.Executa(QStringLiteral("update TabTipoMov set UltNumero='00000015' where Codigo='DEP'"));
    destino.ConfirmaGrupo();
    struct Linha {
        const char *num1, *data;
    };
    for (const Linha &l : {Linha{"9", "05/01/2006"}, Linha{"12", "31/12/2005"}, Linha{"", "31/12/2005"},
                           Linha{"16", "01/01/2005"}}) {
        MovimentoBanco m;
        m.num1 = QString::fromLatin1(l.num1);
        m.data = QString::fromLatin1(l.data);
        InsereMovimentoBanco(staging, m);
    }
    Converte(Chave);
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || ' ' || Data from MovBanco order by NumRegisto")),
              (QStringList{QStringLiteral("00000016 2005-01-01"), QStringLiteral("00000000 2005-12-31"),
                           QStringLiteral("00000012 2005-12-31"), QStringLiteral("00000009 2006-01-05")}));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='DEP'")).toString(),
              QStringLiteral("00000016"));
}

// A company without post-dated cheques has no ZdBc04: the bank movements are
// converted, and the delete option has nothing to set back there.
TEST_F(MovBancos, SemFicheiroDePreDatados)
{
    staging.Executa(QStringLiteral("drop table ZDBC04"));
    staging.ConfirmaGrupo();
    const int32_t n = InsereMovimentoBanco(staging, MovimentoBanco());
    for (int16_t eliminar : {0, 1, 1}) {
        SCOPED_TRACE(eliminar);
        EXPECT_NO_THROW(Converte(Chave, eliminar));
        EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco")), 1);
        EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), n), QStringLiteral("S"));
        EXPECT_EQ(janela.maximo, 2);
    }
    EXPECT_TRUE(janela.mensagens.empty());
}

// A movement without a date is reported and stays for a later run; a date
// that is no date ends the command naming the row.
TEST_F(MovBancos, DataVaziaOuInvalida)
{
    MovimentoBanco semData;
    semData.data = QString();
    semData.num1 = QStringLiteral("5");
    const int32_t n1 = InsereMovimentoBanco(staging, semData);
    const int32_t n2 = InsereChequePreDatado(staging, semData);
    Converte(Chave);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), n1), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), n2), QStringLiteral("N"));
    EXPECT_EQ(LinhasRelatorio(),
              (QStringList{QStringLiteral("Movimento de Bancos sem Data-> BDPD nº 00000005 (ZdBc03 NumRegisto %1)").arg(n1),
                           QStringLiteral("Movimento de Bancos (pré-Datado) sem Data-> BDPD nº 00000005 (ZdBc04 NumRegisto %1)")
                               .arg(n2)}));

    MovimentoBanco ma;
    ma.data = QStringLiteral("31/02/2005");
    const int32_t n3 = InsereChequePreDatado(staging, ma);
    try {
        Converte(Chave);
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Descricao(), QStringLiteral("Data inválida \"31/02/2005\" na tabela ZdBc04, NumRegisto %1").arg(n3));
    }
    EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), n3), QStringLiteral("N"));
}

// The delete option removes and converts again exactly this row's movements:
// the opening bank balances stay, and each movement is there once.
TEST_F(MovBancos, EliminarPoupaSaldosIniciais)
{
    const int32_t nm = InsereMovimentoBanco(staging, MovimentoBanco());
    MovimentoBanco c;
    c.num1 = QStringLiteral("2");
    const int32_t nc = InsereChequePreDatado(staging, c);
    {
        // What the opening balances leave, under their own row.
        SeccaoConversao saldos(destino, staging, QStringLiteral("ZDBC02"));
        OrigemConversao origem(QStringLiteral("ZdBc02"), 1);
        const Montante valor = Dinheiro("1000");
        const QString v;
        ASSERT_TRUE(LancaMovBanco(destino, QStringLiteral("34"), QStringLiteral("0001234"), QStringLiteral("2014-01-01"),
                                  QStringLiteral("D+"), QStringLiteral("SIB"), QStringLiteral("00000001"),
                                  QStringLiteral("D"), valor, v, v, QStringLiteral("Saldo Inicial"), v, v));
        destino.ConfirmaGrupo();
    }
    Converte(Chave);
    ASSERT_EQ(Conta(destino, QStringLiteral("MovBanco")), 3);

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Converte(Chave, 1);
        EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela MOVBANCO...")));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || ' ' || Numero from MovBanco order by Tipo")),
                  (QStringList{QStringLiteral("DEP 00000001"), QStringLiteral("DEP 00000002"),
                               QStringLiteral("SIB 00000001")}));
        EXPECT_EQ(Convertido(QStringLiteral("ZDBC03"), nm), QStringLiteral("S"));
        EXPECT_EQ(Convertido(QStringLiteral("ZDBC04"), nc), QStringLiteral("S"));
    }
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

} // namespace
