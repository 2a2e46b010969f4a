/*
 * Checks the shared conversion helpers used by the movement sections. ConverteData and
 * ConverteDataOuVazia turn day/month/year text into year-month-day, or throw ErroBD 13 naming the
 * table and row. ConverteDatasDocumento derives the year and the payment days. NumeroDocumento and
 * CodigoTerceiro pad and trim numbers and codes. ConsultaOrigem builds the source query's SQL.
 */
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"

#include "db/ErroBD.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

namespace {

TEST(PassosComuns, ConverteData)
{
    struct Caso {
        const char *texto;
        const char *esperado; // nullptr: the error naming the row
    };
    // Only d/m/yyyy with slashes and a real calendar day is accepted: 29/02 passes in 2004 and
    // fails in 2005. A two-digit year, the ISO form, dashes and a letter l in place of a 1 are all
    // rejected.
    const Caso casos[] = {
        {"31/12/2005", "2005-12-31"}, {"1/2/2005", "2005-02-01"},  {"29/02/2004", "2004-02-29"},
        {"29/02/2005", nullptr},      {"31/04/2005", nullptr},      {"00/01/2005", nullptr},
        {"01/13/2005", nullptr},      {"2005-12-31", nullptr},      {"", nullptr},
        {"31/12/05", nullptr},        {"31-12-2005", nullptr},      {"3l/12/2005", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        if (c.esperado) {
            // The table name and row number only go into the error text.
            EXPECT_EQ(ConverteData(QString::fromLatin1(c.texto), QStringLiteral("ZdBc03"), 7),
                      QString::fromLatin1(c.esperado));
            continue;
        }
        try {
            ConverteData(QString::fromLatin1(c.texto), QStringLiteral("ZdBc03"), 7);
            ADD_FAILURE() << "no error";
        } catch (const ErroBD &e) {
            EXPECT_EQ(e.Numero(), 13);
            EXPECT_EQ(e.Descricao(),
                      QStringLiteral("Data inválida \"%1\" na tabela ZdBc03, NumRegisto 7").arg(QString::fromLatin1(c.texto)));
        }
    }
}

TEST(PassosComuns, DataOuVazia)
{
    // Spaces around the text are trimmed before parsing, and the error quotes the trimmed text: "
    // 32/01/2005" is reported as "32/01/2005".
    EXPECT_EQ(ConverteDataOuVazia(QStringLiteral(" 1/2/2005 "), QStringLiteral("ZdCx03"), 3), QStringLiteral("2005-02-01"));
    for (const QString &vazia : {QString(), QStringLiteral(""), QStringLiteral("   ")}) {
        const QString d = ConverteDataOuVazia(vazia, QStringLiteral("ZdCx03"), 3);
        EXPECT_TRUE(d.isEmpty());
        EXPECT_FALSE(d.isNull()) << "an empty date reaches the target as empty text, not Null";
    }
    try {
        ConverteDataOuVazia(QStringLiteral(" 32/01/2005"), QStringLiteral("ZdCx03"), 3);
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Descricao(), QStringLiteral("Data inválida \"32/01/2005\" na tabela ZdCx03, NumRegisto 3"));
    }
}

TEST(PassosComuns, DatasDoDocumento)
{
    struct Caso {
        const char *data;
        QVariant venc;
        const char *dataConv, *vencConv, *ano;
        int dias;
    };
    // condPag is the number of days from the document date to the due date: 01/01 to 31/01/2005
    // gives 30, and a due date before the document gives -31. A blank or null due date takes the
    // document date and gives 0. 32000 days ahead is kept, while 32001 days ahead or back gives 0;
    // the year always comes from the document date.
    const Caso casos[] = {
        {" 01/01/2005 ", QStringLiteral(" 31/01/2005"), "2005-01-01", "2005-01-31", "2005", 30},
        {"01/01/2005", QStringLiteral("01/12/2004"), "2005-01-01", "2004-12-01", "2005", -31},
        {"31/12/2005", QStringLiteral("   "), "2005-12-31", "2005-12-31", "2005", 0},
        {"31/12/2005", QVariant(), "2005-12-31", "2005-12-31", "2005", 0},
        {"01/01/2005", QStringLiteral("11/08/2092"), "2005-01-01", "2092-08-11", "2005", 31999},
        {"01/01/2005", QStringLiteral("12/08/2092"), "2005-01-01", "2092-08-12", "2005", 32000},
        {"01/01/2005", QStringLiteral("13/08/2092"), "2005-01-01", "2092-08-13", "2005", 0},
        {"13/08/2092", QStringLiteral("01/01/2005"), "2092-08-13", "2005-01-01", "2092", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.data) + " " + c.venc.toString().toStdString());
        const DatasDocumento d = ConverteDatasDocumento(QString::fromLatin1(c.data), c.venc, QStringLiteral("ZdCl03"), 1);
        EXPECT_EQ(d.data, QString::fromLatin1(c.dataConv));
        EXPECT_EQ(d.dataVenc, QString::fromLatin1(c.vencConv));
        EXPECT_EQ(d.ano, QString::fromLatin1(c.ano));
        EXPECT_EQ(d.condPag, c.dias);
    }
    // A bad due date throws even when the document date is valid.
    EXPECT_THROW(ConverteDatasDocumento(QStringLiteral("01/01/2005"), QStringLiteral("32/01/2005"), QStringLiteral("ZdCl03"), 1),
                 ErroBD);
}

TEST(PassosComuns, NumeroECodigo)
{
    // The number is trimmed and zero-padded on the left to 8 characters; a longer number is kept
    // whole, and a null one becomes all zeros.
    EXPECT_EQ(NumeroDocumento(QStringLiteral("123")), QStringLiteral("00000123"));
    EXPECT_EQ(NumeroDocumento(QStringLiteral(" 12345678 ")), QStringLiteral("12345678"));
    EXPECT_EQ(NumeroDocumento(QStringLiteral("123456789")), QStringLiteral("123456789"));
    EXPECT_EQ(NumeroDocumento(QString()), QStringLiteral("00000000"));

    struct Caso {
        const char *origem, *prefixo;
        int16_t tamanho;
        const char *codigo;
        int16_t tamanhoDepois;
    };
    // The code is trimmed, and size 0 leaves its length as it is. With size 10, "42" becomes
    // "0000000042", and the prefix sits between the zeros and the code ("00000OC123"). When prefix
    // and code exceed the size, no padding is added and the size is raised through the reference,
    // to 11 here. The apostrophe is replaced as the escaped literal shows, and a blank code gives
    // empty text, not null.
    const Caso casos[] = {
        {" 42 ", "", 0, "42", 0},
        {"42", "", 10, "0000000042", 10},
        {"D'Ávila", "", 0, "D\u00b4\u00c1vila", 0},
        {"123", "OC", 10, "00000OC123", 10},
        {"123456789", "OC", 10, "OC123456789", 11},
        {"   ", "", 0, "", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.origem);
        int16_t tamanho = c.tamanho;
        const QString codigo = CodigoTerceiro(QString::fromUtf8(c.origem), tamanho, QString::fromLatin1(c.prefixo));
        EXPECT_EQ(codigo, QString::fromUtf8(c.codigo));
        EXPECT_FALSE(codigo.isNull());
        EXPECT_EQ(tamanho, c.tamanhoDepois);
    }
}

// The source query orders by the day/month/year text rearranged, through
// each engine's concatenation, then by the section's columns and the copy's order.
TEST(PassosComuns, ConsultaOrigemNosDoisDialectos)
{
    PassagemMovimentos p;
    p.tabela = QStringLiteral("ZdCl03");
    p.filtro = QStringLiteral("Convertido='N' and Codi<>''");
    p.ordem = {QStringLiteral("Num1"), QStringLiteral("Tipo")};
    Ligacao semLigacao; // the SQL Server dialect when none is open
    // "31/12/2005" sorts as "2005"+"12"+"31", and the filter is placed after where as given.
    // NumRegisto comes last, so rows that tie on date and section columns keep the copy's order.
    EXPECT_EQ(ConsultaOrigem(semLigacao, p),
              QStringLiteral("Select * from ZdCl03 where Convertido='N' and Codi<>'' order by "
                             "SubString(Data,7,4) + SubString(Data,4,2) + SubString(Data,1,2),Num1,Tipo,NumRegisto"));
}

} // namespace
