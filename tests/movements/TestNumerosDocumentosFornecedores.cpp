// The numbers the series of their types gave the suppliers' and other
// creditors' documents (rows 16 and 17): each document keeps its own through
// a new copy of the files in which a document of the same supplier, kind,
// number and date was taken out or moved, or its date or total mended,
// through a run whose code width a longer code raised, and through the
// records of earlier versions.
#include "ConversaoMovimentosTeste.h"

#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/NumerosConvertidos.h"

#include <string>
#include <vector>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

struct Seccao {
    const char *tabela, *chave, *tipo;
};
const Seccao Seccoes[] = {{"ZDFR03", "MovFornece", "VFA"}, {"ZDOC03", "MovFornece_OC", "OCF"}};

struct DocumentoOrigem {
    const char *num1, *data, *total;
};

// A supplier F1 and an other creditor OC7, an invoice kind of each, their series at 41.
class NumerosDocumentos : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        CriaZdFr03(staging);
        CriaZdOc03(staging);
        TamCodFornece = 0;
        for (const char *f : {"F1", "OC7"})
            Insere(destino, U("Fornece"), {U("Codigo"), U("Descricao")}, {U(f), U(f)});
        for (const auto &[codigo, chave] : {std::pair{"VFA", "FFCC"}, std::pair{"OCF", "OFCC"}}) {
            InsereTipoComChave(destino, U(codigo), U(chave), U("FO"), U("NA"), U("NA"), U("00000041"));
            destino.Executa(U("update TabTipoMov set AfectaFor='C+' where Codigo=?"), {U(codigo)});
        }
        destino.ConfirmaGrupo();
    }

    // A supplier's (ZDFR03) or other creditor's (ZDOC03) document of that number, date and total.
    void Documento(const QString &tabela, const char *num1, const char *data, const char *total)
    {
        DocumentoFornecedorOrigem d;
        d.codi = tabela == QLatin1String("ZDFR03") ? U("F1") : U("7");
        d.num1 = U(num1);
        d.data = U(data);
        d.valo = U(total);
        InsereDocumentoFornecedor(staging, tabela, d);
    }

    // The documents into the staging table of each row, in this order.
    void Documentos(const std::vector<DocumentoOrigem> &documentos)
    {
        for (const Seccao &s : Seccoes)
            for (const DocumentoOrigem &d : documentos)
                Documento(U(s.tabela), d.num1, d.data, d.total);
    }

    void NovaCopia()
    {
        for (const char *t : {"ZDFR03", "ZDOC03"})
            staging.Executa(QStringLiteral("drop table ") + U(t));
        staging.ConfirmaGrupo();
        CriaZdFr03(staging);
        CriaZdOc03(staging);
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
    }

    // Each document as "number date total -> its number", in number order.
    QStringList Numeros(const QString &tipo)
    {
        return Coluna(destino, U("select NumeroFor || ' ' || Data || ' ' || TotalDoc || ' -> ' || Numero from MovFornece "
                                 "where Tipo='%1' order by Numero")
                                   .arg(tipo));
    }
};

struct CasoCopia {
    const char *nome;
    std::vector<DocumentoOrigem> antes, depois; // in the files' order
    QStringList primeiros, numeros;             // after the first run, after the new copy
    const char *ultimo = "00000044";            // the series after the new copy
};

std::ostream &operator<<(std::ostream &os, const CasoCopia &c) { return os << c.nome; }

const QStringList Primeiros{U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043"),
                            U("11 2005-03-20 123.0 -> 00000044")};
const std::vector<DocumentoOrigem> DoisDoMesmoNumero{
    {"10", "15/03/2005", "123"}, {"10", "15/03/2005", "200"}, {"11", "20/03/2005", "123"}};

class NumerosNovaCopia : public NumerosDocumentos, public ::testing::WithParamInterface<CasoCopia> {};

// Two documents of one supplier, kind, number and date (a real duplicate of
// legacy files) with their own totals; a new copy of the files, each row run
// with the delete option: every document left has the number it had.
TEST_P(NumerosNovaCopia, CadaDocumentoComOSeuNumero)
{
    const CasoCopia &c = GetParam();
    Documentos(c.antes);
    for (const Seccao &s : Seccoes) {
        Converte(U(s.chave));
        ASSERT_EQ(Numeros(U(s.tipo)), c.primeiros) << s.chave;
    }
    NovaCopia();
    Documentos(c.depois);
    for (const Seccao &s : Seccoes) {
        Converte(U(s.chave), 1);
        EXPECT_EQ(Numeros(U(s.tipo)), c.numeros) << s.chave;
        EXPECT_EQ(Valor(destino, U("select UltNumero from TabTipoMov where Codigo='%1'").arg(U(s.tipo))).toString(),
                  U(c.ultimo))
            << s.chave;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NumerosNovaCopia,
    ::testing::Values(
        CasoCopia{"o primeiro retirado", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "200"}, {"11", "20/03/2005", "123"}}, Primeiros,
                  {U("10 2005-03-15 200.0 -> 00000043"), U("11 2005-03-20 123.0 -> 00000044")}},
        CasoCopia{"por outra ordem", DoisDoMesmoNumero,
                  {{"11", "20/03/2005", "123"}, {"10", "15/03/2005", "200"}, {"10", "15/03/2005", "123"}}, Primeiros,
                  Primeiros},
        // Two that nothing tells apart: the one left takes the first's number.
        CasoCopia{"iguais em tudo, um retirado",
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "123"}, {"11", "20/03/2005", "123"}},
                  {{"10", "15/03/2005", "123"}, {"11", "20/03/2005", "123"}},
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 123.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")},
                  {U("10 2005-03-15 123.0 -> 00000042"), U("11 2005-03-20 123.0 -> 00000044")}},
        // Of two that nothing told apart, one mended: the free number is its own.
        CasoCopia{"iguais em tudo, o total de um corrigido",
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "123"}, {"11", "20/03/2005", "123"}},
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "150"}, {"11", "20/03/2005", "123"}},
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 123.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")},
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 150.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")}},
        // Both taken out, and one of that number new to the files, of another
        // date and total: a new document, which takes a new number, not
        // theirs (they keep them for when they come back).
        CasoCopia{"os dois retirados e um novo do mesmo numero", DoisDoMesmoNumero,
                  {{"10", "16/04/2005", "300"}, {"11", "20/03/2005", "123"}}, Primeiros,
                  {U("11 2005-03-20 123.0 -> 00000044"), U("10 2005-04-16 300.0 -> 00000045")}, "00000045"},
        // A mend in the source: the document is the same one.
        CasoCopia{"a data de um corrigida", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "200"}, {"11", "22/03/2005", "123"}}, Primeiros,
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043"),
                   U("11 2005-03-22 123.0 -> 00000044")}},
        CasoCopia{"o total de um corrigido", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "200"}, {"11", "20/03/2005", "150"}}, Primeiros,
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043"),
                   U("11 2005-03-20 150.0 -> 00000044")}},
        // Of two alike in number, one mended: each keeps its own, the mended
        // one converted first or after the other.
        CasoCopia{"a data do segundo de dois corrigida para antes do primeiro", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "123"}, {"10", "14/03/2005", "200"}, {"11", "20/03/2005", "123"}}, Primeiros,
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-14 200.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")}},
        CasoCopia{"o total do primeiro de dois do mesmo dia corrigido", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "150"}, {"10", "15/03/2005", "200"}, {"11", "20/03/2005", "123"}}, Primeiros,
                  {U("10 2005-03-15 150.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")}},
        CasoCopia{"o total do segundo de dois do mesmo dia corrigido", DoisDoMesmoNumero,
                  {{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "100"}, {"11", "20/03/2005", "123"}}, Primeiros,
                  {U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 100.0 -> 00000043"),
                   U("11 2005-03-20 123.0 -> 00000044")}}),
    [](const auto &i) { return std::to_string(i.index); });

// Of two documents alike in number and date, the first's date mended in one
// new copy of the files, and its total in the next: the record it took
// follows the first mend, so it keeps its number through the second too.
TEST_F(NumerosDocumentos, DuasCorreccoesSeguidas)
{
    Documentos({{"10", "15/03/2005", "123"}, {"10", "15/03/2005", "200"}});
    for (const Seccao &s : Seccoes) {
        Converte(U(s.chave));
        ASSERT_EQ(Numeros(U(s.tipo)), (QStringList{U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043")}))
            << s.chave;
    }
    const struct {
        const char *nome;
        std::vector<DocumentoOrigem> documentos;
        QStringList numeros;
    } copias[] = {
        {"the date mended",
         {{"10", "16/03/2005", "123"}, {"10", "15/03/2005", "200"}},
         {U("10 2005-03-16 123.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043")}},
        {"then the total",
         {{"10", "16/03/2005", "150"}, {"10", "15/03/2005", "200"}},
         {U("10 2005-03-16 150.0 -> 00000042"), U("10 2005-03-15 200.0 -> 00000043")}},
    };
    for (const auto &c : copias) {
        SCOPED_TRACE(c.nome);
        NovaCopia();
        Documentos(c.documentos);
        for (const Seccao &s : Seccoes) {
            Converte(U(s.chave), 1);
            EXPECT_EQ(Numeros(U(s.tipo)), c.numeros) << s.chave;
        }
    }
}

// A document new to the source, alike in number to one converted and read
// before it (an earlier date): the one converted keeps its number, the new
// one takes the next; the free record is not taken for a mend while its own
// document is still to come.
TEST_F(NumerosDocumentos, NovoDoMesmoNumeroNaoTomaODeOutro)
{
    for (const Seccao &s : Seccoes) {
        SCOPED_TRACE(s.chave);
        Documento(U(s.tabela), "11", "20/03/2005", "123");
        Converte(U(s.chave));
        ASSERT_EQ(Numeros(U(s.tipo)), QStringList{U("11 2005-03-20 123.0 -> 00000042")});
    }
    NovaCopia();
    for (const Seccao &s : Seccoes) {
        SCOPED_TRACE(s.chave);
        Documento(U(s.tabela), "11", "20/03/2005", "123");
        Documento(U(s.tabela), "11", "20/03/2004", "90");
        Converte(U(s.chave), 1);
        EXPECT_EQ(Numeros(U(s.tipo)),
                  (QStringList{U("11 2005-03-20 123.0 -> 00000042"), U("11 2004-03-20 90.0 -> 00000043")}));
    }
}

// A longer code met earlier in the run widens the suppliers' codes: the
// documents converted again keep their numbers.
TEST_F(NumerosDocumentos, LarguraDosCodigosNaoMudaONumero)
{
    for (const char *f : {"00000000F1", "0000000OC7", "0000000000F1", "000000000OC7"})
        Insere(destino, U("Fornece"), {U("Codigo"), U("Descricao")}, {U(f), U(f)});
    destino.ConfirmaGrupo();
    for (const Seccao &s : Seccoes)
        for (const DocumentoOrigem &d : DoisDoMesmoNumero)
            Documento(U(s.tabela), d.num1, d.data, d.total);
    TamCodFornece = 10;
    for (const Seccao &s : Seccoes) {
        Converte(U(s.chave));
        ASSERT_EQ(Numeros(U(s.tipo)), Primeiros) << s.chave;
    }
    TamCodFornece = 12;
    for (const Seccao &s : Seccoes) {
        Converte(U(s.chave), 1);
        EXPECT_EQ(Numeros(U(s.tipo)), Primeiros) << s.chave;
    }
}

// The numbers an earlier version recorded, under its keys (the supplier's code
// as the target fills it, no total), after the documents went: the documents
// converted again take them, each its own, and a new one the next number.
TEST_F(NumerosDocumentos, RegistosDaVersaoAnterior)
{
    for (const DocumentoOrigem &d : DoisDoMesmoNumero)
        Documento(U("ZDFR03"), d.num1, d.data, d.total);
    Documento(U("ZDFR03"), "12", "21/03/2005", "50");
    Converte(U("MovFornece"));
    destino.Executa(U("delete from MovFornece"));
    destino.Executa(U("delete from NumerosConvertidos"));
    for (const auto &[chave, numero] : {std::pair{"ZDFR03|F1|FFCC|10|2005-03-15", "00000046"},
                                        std::pair{"ZDFR03|F1|FFCC|10|2005-03-15#2", "00000047"},
                                        std::pair{"ZDFR03|F1|FFCC|11|2005-03-20", "00000048"}})
        destino.Executa(U("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('VFA', ?, ?)"), {U(chave), U(numero)});
    destino.ConfirmaGrupo();

    Converte(U("MovFornece"), 1);
    const QStringList esperados{U("10 2005-03-15 123.0 -> 00000046"), U("10 2005-03-15 200.0 -> 00000047"),
                                U("11 2005-03-20 123.0 -> 00000048"), U("12 2005-03-21 50.0 -> 00000049")};
    EXPECT_EQ(Numeros(U("VFA")), esperados);
    // Recorded under this version's keys now: the same again.
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Numeros(U("VFA")), esperados);
}

// Two documents of one supplier, number and date that an earlier version
// recorded; this version first converts the one of total 123, which takes the
// first record's number. In a new copy the other comes first, while the first
// is deleted: the record this version's key of the first took is not the
// other's, and neither document is renumbered.
TEST_F(NumerosDocumentos, RegistoAnteriorTomadoNaoPassaAOutro)
{
    PreparaNumerosConvertidos(destino);
    for (const auto &[chave, numero] : {std::pair{"ZDFR03|F1|FFCC|10|2005-03-15", "00000046"},
                                        std::pair{"ZDFR03|F1|FFCC|10|2005-03-15#2", "00000047"}})
        destino.Executa(U("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('VFA', ?, ?)"), {U(chave), U(numero)});
    destino.ConfirmaGrupo();
    Documento(U("ZDFR03"), "10", "15/03/2005", "123");
    Converte(U("MovFornece"));
    ASSERT_EQ(Numeros(U("VFA")), QStringList{U("10 2005-03-15 123.0 -> 00000046")});

    NovaCopia();
    Documento(U("ZDFR03"), "10", "15/03/2005", "200");
    Documento(U("ZDFR03"), "10", "15/03/2005", "123");
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Numeros(U("VFA")),
              (QStringList{U("10 2005-03-15 123.0 -> 00000046"), U("10 2005-03-15 200.0 -> 00000047")}));
}

// The records the version before wrote, its key holding the document's date
// and total, in its table: read as this version's, a document whose date or
// total was mended since keeps its number.
TEST_F(NumerosDocumentos, RegistosDaVersaoComDataETotalNaChave)
{
    for (const DocumentoOrigem &d : DoisDoMesmoNumero)
        Documento(U("ZDFR03"), d.num1, d.data, d.total);
    Converte(U("MovFornece"));
    ASSERT_EQ(Numeros(U("VFA")), Primeiros);
    QStringList anteriores;
    for (const QString &l : Coluna(destino, U("select Chave || '|' || Distingue || ' ' || Numero from NumerosConvertidos "
                                              "where Tipo='VFA' order by NumRegisto")))
        anteriores << U("2|") + l.mid(2);
    ASSERT_EQ(anteriores.size(), 3);
    destino.Executa(U("drop table NumerosConvertidos"));
    destino.Executa(U("create table NumerosConvertidos (NumRegisto integer primary key autoincrement, Tipo varchar(20) "
                      "not null, Chave varchar(250) not null, Numero varchar(20) not null)"));
    // An opening's key ends in its date: it stays as it was.
    destino.Executa(U("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('SIF', '2|ZDFR02|F1|2005-01-01', "
                      "'00000001')"));
    for (const QString &a : std::as_const(anteriores))
        destino.Executa(U("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('VFA', ?, ?)"),
                        {a.section(QLatin1Char(' '), 0, 0), a.section(QLatin1Char(' '), 1)});
    destino.ConfirmaGrupo();

    NovaCopia();
    for (const DocumentoOrigem &d : std::vector<DocumentoOrigem>{
             {"10", "15/03/2005", "123"}, {"10", "16/03/2005", "200"}, {"11", "20/03/2005", "125"}})
        Documento(U("ZDFR03"), d.num1, d.data, d.total);
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Numeros(U("VFA")), (QStringList{U("10 2005-03-15 123.0 -> 00000042"), U("10 2005-03-16 200.0 -> 00000043"),
                                             U("11 2005-03-20 125.0 -> 00000044")}));
    EXPECT_EQ(Coluna(destino, U("select Chave from NumerosConvertidos where Tipo='SIF'")),
              QStringList{U("2|ZDFR02|F1|2005-01-01")});
}

} // namespace
