#include "ConversaoMovimentosTeste.h"

#include "db/ErroBD.h"
#include "db/Registos.h"

namespace {

class MovProdutosInconsistentes : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        // The adjustment types, as the staging copy seeds them.
        for (const char *efeito : {"E+", "E-", "S+", "S-"}) {
            const QString e = QString::fromLatin1(efeito);
            InsereTipoComChave(destino, QStringLiteral("A") + e, QString(), QStringLiteral("ST"), QStringLiteral("NA"), e);
        }
        TamCodFornece = 0;
    }

    void Converte(int16_t eliminar = 0)
    {
        ConversaoMovimentosTeste::Converte(QStringLiteral("MovProduto_Inconsistencia"), eliminar);
    }


    static LinhaProduto Linha(const char *num1, const char *clie, const char *forn, const char *tipo,
                              const char *data = "15/03/2005")
    {
        LinhaProduto l;
        l.num1 = QString::fromLatin1(num1);
        l.clie = QString::fromLatin1(clie);
        l.forn = QString::fromLatin1(forn);
        l.tipo = QString::fromLatin1(tipo);
        l.data = QString::fromLatin1(data);
        l.desc = QStringLiteral("Linha ") + l.num1;
        return l;
    }

    // Type, number, date, module, effects, sign, party and side of the row of a number.
    QString Movimento(const QString &numero)
    {
        return Coluna(destino, QStringLiteral("select Tipo || '|' || Data || '|' || Aplic || '|' || AfectaCli || '|' || "
                                              "AfectaFor || '|' || AfectaStk || '|' || Sinal || '|' || Terceiro || '|' || "
                                              "CliFor from MovProduto where Numero='%1'")
                                   .arg(numero))
            .join(QLatin1Char(';'));
    }
};

// Which party, side, type and stock effect each line is posted with: a
// supplier's line enters stock, a client's leaves it, each turned round by its
// return kind; a line with both codes is a client's.
TEST_F(MovProdutosInconsistentes, TabelaDeDecisao)
{
    struct Caso {
        const char *num1, *clie, *forn, *tipo, *movimento;
    };
    const Caso casos[] = {
        {"1", "", "F1", "F", "AE+|2005-03-15|ST|NA|NA|E+|1|F1|F"},
        {"2", "", "F1", "C", "AE-|2005-03-15|ST|NA|NA|E-|-1|F1|F"},
        {"3", "1", "", "C", "AS+|2005-03-15|ST|NA|NA|S+|1|1|C"},
        {"4", "1", "", "D", "AS-|2005-03-15|ST|NA|NA|S-|-1|1|C"},
        {"5", "2", "F1", "C", "AS+|2005-03-15|ST|NA|NA|S+|1|2|C"},
        {"6", "2", "F1", "D", "AS-|2005-03-15|ST|NA|NA|S-|-1|2|C"},
        {"7", "2", "F1", "F", "AS+|2005-03-15|ST|NA|NA|S+|1|2|C"},
    };
    for (const Caso &c : casos)
        InsereLinhaProduto(staging, Linha(c.num1, c.clie, c.forn, c.tipo));

    Converte();

    for (const Caso &c : casos)
        EXPECT_EQ(Movimento(QStringLiteral("0000000") + QLatin1String(c.num1)), QString::fromLatin1(c.movimento)) << c.num1;
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='N'")), 0);
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Produtos -> AE+ // 2005-03-15 // 1   [Linha 1]  ")));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='AS-'")).toString(),
              QStringLiteral("00000006"));
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// The party's code as the master tables hold it: filled to the code length
// when there is one.
TEST_F(MovProdutosInconsistentes, CodigoDoTerceiro)
{
    struct Caso {
        int16_t tamanho;
        const char *clie, *forn, *terceiro;
    };
    const Caso casos[] = {
        {10, "123", "", "0000000123"},
        {0, "123", "", "123"},
        {10, "", "77", "0000000077"},
        {0, "", "77", "77"},
    };
    int numero = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.terceiro);
        TamCodCliente = TamCodFornece = c.tamanho;
        const QByteArray num1 = QByteArray::number(++numero);
        InsereLinhaProduto(staging, Linha(num1.constData(), c.clie, c.forn, "F"));
        Converte();
        EXPECT_EQ(Valor(destino, QStringLiteral("select Terceiro from MovProduto where Numero='0000000%1'").arg(numero))
                      .toString(),
                  QString::fromLatin1(c.terceiro));
    }
}

// Each line goes by itself, dated by its own date, even beside lines of the
// same document; lines without a number or a quantity are not read, though
// counted.
TEST_F(MovProdutosInconsistentes, CadaLinhaSozinhaComASuaData)
{
    const int32_t a = InsereLinhaProduto(staging, Linha("42", "1", "", "C", "01/03/2005"));
    const int32_t b = InsereLinhaProduto(staging, Linha("42", "1", "", "C", "05/04/2006"));
    const int32_t semNumero = InsereLinhaProduto(staging, Linha("", "1", "", "C"));
    LinhaProduto zero = Linha("43", "1", "", "C");
    zero.quan = QStringLiteral("0");
    const int32_t semQuantidade = InsereLinhaProduto(staging, zero);

    Converte();

    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || '|' || Data || '|' || Ano from MovProduto order by NumRegisto")),
              (QStringList{QStringLiteral("00000042|2005-03-01|2005"), QStringLiteral("00000042|2006-04-05|2006")}));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), a), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), b), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), semNumero), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), semQuantidade), QStringLiteral("N"));
    EXPECT_EQ(janela.maximo, 5);
    EXPECT_EQ(janela.valor, 2);
}

// A line with neither code: two report lines, the side's first (so below),
// and the line left "N" to be reported again.
TEST_F(MovProdutosInconsistentes, LinhaSemTerceiroDuasLinhasNoRelatorio)
{
    LinhaProduto l = Linha("8", "", "", "C");
    l.num2 = QStringLiteral("FR");
    l.num3 = QStringLiteral("1");
    const int32_t n = InsereLinhaProduto(staging, l);

    Converte();

    const QString linha = QStringLiteral(" (P1FRC, ZdPr03 nº %1)").arg(n);
    EXPECT_EQ(janela.relatorio, QStringLiteral("Tipo Mov. não Encontrado-> Linha 8") + linha + QStringLiteral("\r\n")
                                    + QStringLiteral("CliFor   Vazio-> Linha 8") + linha + QStringLiteral("\r\n"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("N"));
}

// The delete option removes exactly the lines this row posted and posts them
// again, each once.
TEST_F(MovProdutosInconsistentes, EliminarRemoveOsSeusELancaUmaVez)
{
    InsereLinhaProduto(staging, Linha("1", "1", "", "C"));
    InsereLinhaProduto(staging, Linha("2", "", "F1", "F"));
    Converte();
    const QStringList antes = Coluna(destino, QStringLiteral("select Tipo || Numero || Codigo from MovProduto order by 1"));
    ASSERT_EQ(antes.size(), 2);

    Converte(1);

    EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || Numero || Codigo from MovProduto order by 1")), antes);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("NumRegisto<=2")), 0);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 2);
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela MOVPRODUTO_INCONSISTENCIA...")));
}

// What the direct movements leave (a kind that no call of theirs takes) is
// posted here, line by line.
TEST_F(MovProdutosInconsistentes, DepoisDosMovimentosDirectos)
{
    InsereTipoComChave(destino, QStringLiteral("FRV"), QStringLiteral("P1FRD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    LinhaProduto l = Linha("3", "1", "", "D");
    l.num2 = QStringLiteral("FR");
    l.num3 = QStringLiteral("1");
    const int32_t n = InsereLinhaProduto(staging, l);

    ConversaoMovimentosTeste::Converte(QStringLiteral("MovProduto"));
    ASSERT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("N"));
    Converte();

    EXPECT_EQ(Movimento(QStringLiteral("00000003")), QStringLiteral("AS-|2005-03-15|ST|NA|NA|S-|-1|1|C"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("S"));
}

// A date that is no date ends the command naming the line; what was posted
// before stays.
TEST_F(MovProdutosInconsistentes, DataInvalidaNomeiaALinha)
{
    InsereLinhaProduto(staging, Linha("1", "1", "", "C", "01/01/2005"));
    const int32_t n = InsereLinhaProduto(staging, Linha("2", "1", "", "C", "2005-13-01"));
    EXPECT_EQ(ErroDe([&] { Converte(); }),
              QStringLiteral("Data inválida \"2005-13-01\" na tabela ZdPr03, NumRegisto %1").arg(n));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("N"));
}

} // namespace
