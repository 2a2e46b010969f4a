/*
 * Tests three procedures run after the conversion against the target database of the
 * PosConversaoTeste fixture: filling empty columns with defaults, numbering delivery-note lines,
 * and setting the end dates of works from a staging table. Each test seeds rows with Adiciona or
 * Insere, calls the procedure, and reads values back with Campo. It then checks what the janela
 * recorded: message texts and icons, status texts, and the wait-cursor count. GuiasRemessaTeste
 * keeps a counter so each line and its history copies share one distinct Identifica.
 * DataFimObrasTeste builds the staging table in SetUp, before any test inserts source rows.
 */
#include "PosConversaoTeste.h"

#include "db/Registos.h"
#include "postconversion/ComandosPosConversao.h"

#include <vector>

namespace {

// Fixture that adds a snapshot of whole tables, so a test can show that a second run of the
// procedure changes nothing.
class CamposVaziosTeste : public PosConversaoTeste {
protected:
    // Every row of the six tables, to compare two runs.
    QStringList Fotografia()
    {
        // Each row becomes "Table:v1|v2|…". A Null is written "Null" so it differs from an empty
        // string, which becomes an empty field.
        QStringList r;
        for (const char *t : {"Clientes", "Fornece", "Produtos", "MovCliente", "MovFornece", "MovProduto"}) {
            Registos rs;
            // Ordering by Codigo makes two snapshots line up row by row, so all six tables must
            // have a Codigo column.
            rs.Abre(destino, QStringLiteral("select * from %1 order by Codigo").arg(QLatin1String(t)));
            for (; !rs.Fim(); rs.MoveSeguinte()) {
                QStringList campos;
                for (int i = 0; i < rs.NumeroCampos(); ++i)
                    campos << (rs.Valor(i).isNull() ? QStringLiteral("Null") : rs.Valor(i).toString());
                r << QLatin1String(t) + QLatin1Char(':') + campos.join(QLatin1Char('|'));
            }
        }
        return r;
    }
};

// One checked value: the column's value as inserted, the text expected after the procedure, and
// any extra columns the row needs, such as Ano for the "S/N" numbers.
struct CasoVazio {
    const char *tabela, *coluna;
    QVariant antes;
    const char *depois; // "Null" for a Null
    QVariantMap outras = {};
};

TEST_F(CamposVaziosTeste, ValoresPorDefeitoSoNoTextoVazio)
{
    // The rule these cases expect is that an empty string gets the default, a Null stays Null, and
    // other text is kept. For example, Grupo "" becomes "000", Null stays Null, and "007" stays
    // "007". The exceptions are the MovProduto cost columns, where Null becomes 0, and Vendedor,
    // which is filled only when Aplic is "FC".
    const CasoVazio casos[] = {
        {"Clientes", "Grupo", QStringLiteral(""), "000"},
        {"Clientes", "Grupo", QVariant(), "Null"},
        {"Clientes", "Grupo", QStringLiteral("007"), "007"},
        {"Clientes", "Familia", QStringLiteral(""), "000"},
        {"Clientes", "Subfamilia", QStringLiteral(""), "000"},
        {"Clientes", "CodPost", QStringLiteral(""), "0000000000"},
        {"Clientes", "Vendedor", QStringLiteral(""), "01"},
        {"Fornece", "Grupo", QStringLiteral(""), "000"},
        {"Fornece", "Familia", QStringLiteral(""), "000"},
        {"Fornece", "Subfamilia", QStringLiteral(""), "000"},
        {"Fornece", "CodPost", QStringLiteral(""), "0000000000"},
        {"Produtos", "Grupo", QStringLiteral(""), "000"},
        {"Produtos", "Familia", QStringLiteral(""), "000"},
        {"Produtos", "SubFamilia", QStringLiteral(""), "000"},
        {"Produtos", "UnidadeCompra", QStringLiteral(""), "Uni"},
        {"Produtos", "UnidadeVenda", QStringLiteral(""), "Uni"},
        {"Produtos", "UnidadeVenda", QVariant(), "Null"},
        {"MovCliente", "Vendedor", QStringLiteral(""), "01"},
        {"MovCliente", "Numero", QStringLiteral(""), "S/N2014", {{QStringLiteral("Ano"), QStringLiteral("2014")}}},
        {"MovFornece", "Numero", QStringLiteral(""), "S/N2013", {{QStringLiteral("Ano"), QStringLiteral("2013")}}},
        // The supplier's number follows the number the row has just been given.
        {"MovFornece", "NumeroFor", QStringLiteral(""), "S/N2013",
         {{QStringLiteral("Ano"), QStringLiteral("2013")}, {QStringLiteral("Numero"), QStringLiteral("")}}},
        {"MovFornece", "NumeroFor", QStringLiteral(""), "00000042", {{QStringLiteral("Numero"), QStringLiteral("00000042")}}},
        {"MovProduto", "PMCusto", QVariant(), "0"},
        {"MovProduto", "UPCompra", QVariant(), "0"},
        {"MovProduto", "UPCusto", QVariant(), "0"},
        {"MovProduto", "UPCusto", 3.5, "3.5"},
        {"MovProduto", "Vendedor", QStringLiteral(""), "01", {{QStringLiteral("Aplic"), QStringLiteral("FC")}}},
        {"MovProduto", "Vendedor", QStringLiteral(""), "", {{QStringLiteral("Aplic"), QStringLiteral("ST")}}},
        {"MovProduto", "Unidade", QStringLiteral(""), "Uni"},
    };
    std::vector<int64_t> linhas;
    int n = 0;
    for (const auto &c : casos) {
        QVariantMap colunas = c.outras;
        // Each case gets its own row, coded C1, C2, and so on. The check loop rebuilds the same
        // codes by counting in the same order, so cases must not be reordered between the two
        // loops.
        colunas.insert(QStringLiteral("Codigo"), QStringLiteral("C%1").arg(++n));
        // Inserted after the extras, so the tested column wins over an entry of the same name in
        // outras.
        colunas.insert(QLatin1String(c.coluna), c.antes);
        linhas.push_back(Adiciona(QLatin1String(c.tabela), colunas));
    }
    // The procedure runs twice. Both runs must leave the expected values, and the second must
    // leave every row as the first run left it.
    for (int vez = 0; vez < 2; ++vez) {
        // A snapshot is taken before every run but compared only on the second run, against the
        // state after it.
        const QStringList antes = Fotografia();
        // Cleared so each run is judged only on the messages it produced itself.
        janela.mensagens.clear();
        PreencheCamposVazios();
        // Exactly one message is expected per run, an information one, and the wait-cursor count
        // must be back at 0.
        ASSERT_EQ(janela.TextosMensagens(), QStringList(QStringLiteral("Verificação terminada.")));
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Informacao);
        EXPECT_EQ(janela.cursorEspera, 0);
        n = 0;
        for (const auto &c : casos) {
            const QVariant v = Campo(QLatin1String(c.tabela), QLatin1String(c.coluna), QStringLiteral("Codigo='C%1'").arg(++n));
            // Money columns come back as doubles and are formatted through Montante, so 0 reads
            // "0" and 3.5 reads "3.5", matching the expected texts.
            const QString visto = v.isNull() ? QStringLiteral("Null")
                                  : v.typeId() == QMetaType::Double ? Montante::DeVariant(v).ParaTexto()
                                                                    : v.toString();
            EXPECT_EQ(visto, QLatin1String(c.depois)) << c.tabela << "." << c.coluna << " " << n;
        }
        if (vez == 1) {
            EXPECT_EQ(Fotografia(), antes) << "a second run changes nothing";
        }
    }
}

// Fixture for numbering delivery-note lines in MovProduto together with their history copies in
// HistoricoGuias.
class GuiasRemessaTeste : public PosConversaoTeste {
protected:
    // A delivery-note line and, unless told otherwise, its history copy.
    int64_t Linha(const QString &numero, const QString &data, const QVariant &numOrdem = QStringLiteral(""), int copias = 1,
                  const QString &tipo = QStringLiteral("GR+"))
    {
        // The line and each copy get the same columns, including an Identifica "{n}" unique to
        // this call. NumerosCopias joins the two tables on that Identifica.
        const QVariantMap c{{QStringLiteral("Tipo"), tipo},          {QStringLiteral("Numero"), numero},
                            {QStringLiteral("Data"), data},          {QStringLiteral("Codigo"), QStringLiteral("P1")},
                            {QStringLiteral("Identifica"), QStringLiteral("{%1}").arg(++identifica)},
                            {QStringLiteral("NumOrdemGuias"), numOrdem}};
        // Copies are added before the line, so the returned NumRegisto is the MovProduto one. With
        // copias 0 the line has no copy; with 2 it has two copies sharing its Identifica.
        for (int i = 0; i < copias; ++i)
            Adiciona(QStringLiteral("HistoricoGuias"), c);
        return Adiciona(QStringLiteral("MovProduto"), c);
    }
    QString Numero(int64_t linha)
    {
        // A Null is reported as "Null", so it stays distinct from the empty number of an
        // unnumbered line.
        const QVariant v = Campo(QStringLiteral("MovProduto"), QStringLiteral("NumOrdemGuias"), QStringLiteral("NumRegisto=%1").arg(linha));
        return v.isNull() ? QStringLiteral("Null") : v.toString();
    }
    // The numbers of the history copies of a line, first copy first.
    QStringList NumerosCopias(int64_t linha)
    {
        QStringList r;
        Registos h;
        // The join on Identifica finds the line's copies, and ordering by the copy's NumRegisto
        // lists the first copy first.
        h.Abre(destino, QStringLiteral("select h.NumOrdemGuias from HistoricoGuias h, MovProduto m where m.NumRegisto=? "
                                       "and h.Identifica=m.Identifica order by h.NumRegisto"),
               Registos::Modo::Leitura, {QVariant::fromValue(linha)});
        for (; !h.Fim(); h.MoveSeguinte())
            r << (h.Valor(0).isNull() ? QStringLiteral("Null") : h.Valor(0).toString());
        return r;
    }
    void CriaTipoGR()
    {
        // The GR+ type starts with GuiaTransp 0, so the tests can see the procedure set it to 1.
        Adiciona(QStringLiteral("TabTipoMov"), {{QStringLiteral("Codigo"), QStringLiteral("GR+")}, {QStringLiteral("GuiaTransp"), 0}});
    }
    // Pre-incremented in Linha, so the first line's Identifica is "{1}".
    int identifica = 0;
};

TEST_F(GuiasRemessaTeste, NumeraAsLinhasDeCadaGuiaEAsSuasCopias)
{
    CriaTipoGR();
    // Lines are grouped into notes by type, number and date, and numbered within a note in
    // NumRegisto order. a1, a2 and a3 therefore get 1, 2 and 3, while b1 starts a note of its own.
    const int64_t a1 = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"));
    const int64_t b1 = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-02")); // same number, another date
    const int64_t a2 = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"), QStringLiteral("00000000"));
    const int64_t a3 = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"));
    const int64_t c1 = Linha(QStringLiteral("00000002"), QStringLiteral("2014-02-01"));
    // c2 has no copy and is expected to stay unnumbered, yet its number is not reused: c3 gets
    // "00000003", not "00000002".
    const int64_t c2 = Linha(QStringLiteral("00000002"), QStringLiteral("2014-02-01"), QStringLiteral(""), 0); // no copy
    // Only the first of c3's two copies is expected to receive the number; the second keeps "".
    const int64_t c3 = Linha(QStringLiteral("00000002"), QStringLiteral("2014-02-01"), QStringLiteral(""), 2); // two copies
    const int64_t nula = Linha(QStringLiteral("00000003"), QStringLiteral("2014-02-01"), QVariant());
    const int64_t outro = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"), QStringLiteral(""), 1, QStringLiteral("GR-"));

    ReordenaGuiasRemessa();

    const struct {
        const char *nome;
        int64_t linha;
        const char *numero;
        QStringList copias;
    } esperado[] = {
        {"first line of the note", a1, "00000001", {"00000001"}},
        {"\"00000000\" counts as not numbered", a2, "00000002", {"00000002"}},
        {"third line", a3, "00000003", {"00000003"}},
        {"same number on another date: a note of its own", b1, "00000001", {"00000001"}},
        {"first line of another note", c1, "00000001", {"00000001"}},
        {"a line without history copy keeps its empty number", c2, "", {}},
        {"and its number is not given again", c3, "00000003", {"00000003", ""}},
        {"a Null number is not selected", nula, "Null", {"Null"}},
        {"other types are left alone", outro, "", {""}},
    };
    for (const auto &e : esperado) {
        EXPECT_EQ(Numero(e.linha), QLatin1String(e.numero)) << e.nome;
        EXPECT_EQ(NumerosCopias(e.linha), e.copias) << e.nome;
    }
    // After the run the GR+ type must have GuiaTransp set to 1.
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("GuiaTransp"), QStringLiteral("Codigo='GR+'")).toInt(), 1);
    // A start status and an end status are expected, in that order, with the end text also shown
    // as the only message.
    EXPECT_EQ(janela.estados, QStringList({QStringLiteral("Reordenação de Guias de Remessa"),
                                           QStringLiteral("Fim de Reordenação de Guias de Remessa")}));
    ASSERT_EQ(janela.TextosMensagens(), QStringList(QStringLiteral("Fim de Reordenação de Guias de Remessa")));
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Informacao);
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(GuiasRemessaTeste, GuiaEmPartePorNumerarContinuaDepoisDoMaiorNumero)
{
    // No type row is created here; numbering still happens.
    const int64_t l1 = Linha(QStringLiteral("00000005"), QStringLiteral("2014-03-01"));
    // l2 already has number 2, so the unnumbered l1 and l3 continue after the largest number in
    // the note: 3 and then 4.
    const int64_t l2 = Linha(QStringLiteral("00000005"), QStringLiteral("2014-03-01"), QStringLiteral("00000002"));
    const int64_t l3 = Linha(QStringLiteral("00000005"), QStringLiteral("2014-03-01"));
    ReordenaGuiasRemessa();
    EXPECT_EQ(Numero(l1), QStringLiteral("00000003"));
    EXPECT_EQ(Numero(l2), QStringLiteral("00000002"));
    EXPECT_EQ(Numero(l3), QStringLiteral("00000004"));
    // A second run finds nothing left to number.
    ReordenaGuiasRemessa();
    EXPECT_EQ(QStringList({Numero(l1), Numero(l2), Numero(l3)}),
              QStringList({QStringLiteral("00000003"), QStringLiteral("00000002"), QStringLiteral("00000004")}));
}

// A line and its history copy are numbered as one: when the copy's number
// is refused, the line keeps its empty number too, and a later run numbers
// both; the lines numbered before the refusal stay numbered.
TEST_F(GuiasRemessaTeste, LinhaECopiaNumeradasJuntas)
{
    CriaTipoGR();
    const int64_t primeira = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"));
    const int64_t recusada = Linha(QStringLiteral("00000001"), QStringLiteral("2014-02-01"));
    // The trigger aborts only the update that would give a copy "00000002", which is the second
    // line's number.
    destino.Executa(QStringLiteral("create trigger Recusa before update on HistoricoGuias when new.NumOrdemGuias='00000002' "
                                   "begin select raise(abort, 'copia recusada'); end"));
    // Committed so the procedure sees the trigger.
    destino.ConfirmaGrupo();

    ReordenaGuiasRemessa();

    // The refusal must surface as exactly one message, an error, with no end-of-run message
    // alongside it.
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_EQ(Numero(primeira), QStringLiteral("00000001"));
    EXPECT_EQ(NumerosCopias(primeira), QStringList{QStringLiteral("00000001")});
    EXPECT_EQ(Numero(recusada), QStringLiteral(""));
    EXPECT_EQ(NumerosCopias(recusada), QStringList{QStringLiteral("")});

    // Once the trigger is gone, a rerun must number the refused line and its copy as 2, continuing
    // after the first line.
    destino.Executa(QStringLiteral("drop trigger Recusa"));
    destino.ConfirmaGrupo();
    ReordenaGuiasRemessa();
    EXPECT_EQ(Numero(recusada), QStringLiteral("00000002"));
    EXPECT_EQ(NumerosCopias(recusada), QStringList{QStringLiteral("00000002")});
}

// With no lines to number, the type is still marked and the end status and message still appear.
TEST_F(GuiasRemessaTeste, SemLinhasMarcaOTipoEAcaba)
{
    CriaTipoGR();
    ReordenaGuiasRemessa();
    EXPECT_EQ(Campo(QStringLiteral("TabTipoMov"), QStringLiteral("GuiaTransp"), QStringLiteral("Codigo='GR+'")).toInt(), 1);
    EXPECT_EQ(janela.estado, QStringLiteral("Fim de Reordenação de Guias de Remessa"));
    EXPECT_EQ(janela.TextosMensagens(), QStringList(QStringLiteral("Fim de Reordenação de Guias de Remessa")));
}

// Fixture for setting works' end dates from source rows in a staging table.
class DataFimObrasTeste : public PosConversaoTeste {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the target database exists before the staging database and
        // table are created.
        PosConversaoTeste::SetUp();
        CriaStaging();
        // The table is described by its name followed by one column and its type per line.
        CriaTabelaStaging(QStringLiteral("ZdPr11\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Num1 money\n"
                                         "  Codi varchar(10)\n  Data varchar(10)\n  Status money\n"));
    }
    int64_t Obra(const QString &numObra, const QString &cliente, const QString &inicio, const QVariant &fim)
    {
        return Adiciona(QStringLiteral("Obras"), {{QStringLiteral("NumObra"), numObra}, {QStringLiteral("Cliente"), cliente},
                                                  {QStringLiteral("dataInicio"), inicio}, {QStringLiteral("datafim"), fim}});
    }
    // Writes one ZdPr11 row. In these tests, Num1 12 with Codi "C01" is paired with work "0012" of
    // client "00000C01", and Data is written as day/month/year.
    void Fonte(double num1, const QString &codi, const QString &data, double status, const QString &convertido)
    {
        Insere(staging, QStringLiteral("ZdPr11"),
               {QStringLiteral("CONVERTIDO"), QStringLiteral("Num1"), QStringLiteral("Codi"), QStringLiteral("Data"), QStringLiteral("Status")},
               {convertido, num1, codi, data, status});
    }
    // A Null date reads as an empty QString, which compares equal to QString().
    QString Fim(int64_t obra)
    {
        return Campo(QStringLiteral("Obras"), QStringLiteral("datafim"), QStringLiteral("NumRegisto=%1").arg(obra)).toString();
    }
};

// Expected outcome: a work stays open (empty end) only when the first work matching a source row
// flagged "S" has a Status other than 9. Every other work ends on its start date. For example,
// 0013 with status 9 closes at 2014-02-10, 0014 flagged "N" closes, and 0015 loses its 2014-12-31
// end.
TEST_F(DataFimObrasTeste, CadaObraAcabaNoInicioSalvoAsQueAFonteDaAbertas)
{
    const int64_t aberta = Obra(QStringLiteral("0012"), QStringLiteral("00000C01"), QStringLiteral("2014-01-10"), QStringLiteral(""));
    const int64_t estado9 = Obra(QStringLiteral("0013"), QStringLiteral("00000C01"), QStringLiteral("2014-02-10"), QStringLiteral(""));
    const int64_t porConverter = Obra(QStringLiteral("0014"), QStringLiteral("00000C02"), QStringLiteral("2014-03-10"), QStringLiteral(""));
    const int64_t semFonte = Obra(QStringLiteral("0015"), QStringLiteral("00000C03"), QStringLiteral("2014-04-10"), QStringLiteral("2014-12-31"));
    const int64_t repetida = Obra(QStringLiteral("0012"), QStringLiteral("00000C01"), QStringLiteral("2014-05-10"), QStringLiteral(""));
    // This row matches no work and must produce one "Obra Não Encontrada" message with no icon.
    Fonte(99, QStringLiteral("C09"), QStringLiteral("01/01/2014"), 1, QStringLiteral("S")); // no such work
    Fonte(12, QStringLiteral("C01"), QStringLiteral("10/01/2014"), 1, QStringLiteral("S"));
    Fonte(13, QStringLiteral("C01"), QStringLiteral("10/02/2014"), 9, QStringLiteral("S"));
    Fonte(14, QStringLiteral("C02"), QStringLiteral("10/03/2014"), 1, QStringLiteral("N"));

    AcertaDataFimObras();

    EXPECT_EQ(Fim(aberta), QString());
    EXPECT_EQ(Fim(estado9), QStringLiteral("2014-02-10"));
    EXPECT_EQ(Fim(porConverter), QStringLiteral("2014-03-10"));
    EXPECT_EQ(Fim(semFonte), QStringLiteral("2014-04-10"));
    EXPECT_EQ(Fim(repetida), QStringLiteral("2014-05-10")); // only the first work found is opened
    ASSERT_EQ(janela.TextosMensagens(), QStringList(QStringLiteral("Obra Não Encontrada")));
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Nenhum);
}

// The works are read once, and a work is found as the database compares its
// key: case and trailing blanks aside, accents not.
TEST_F(DataFimObrasTeste, AChaveComparaSeComoNaBaseDeDados)
{
    // Case and trailing blanks are ignored when matching, but an accented letter is not equal to
    // its plain letter.
    const struct {
        const char *nome, *numObra, *cliente;
        double num1;
        const char *codi;
        bool encontrada;
    } casos[] = {
        {"client code in another case, with trailing blanks", "0016", "00000c04  ", 16, "C04", true},
        {"work number with a trailing blank", "0018 ", "00000C06", 18, "C06", true},
        {"an accent tells two codes apart", "0017", "00000\u00c705", 17, "C05", false},
    };
    std::vector<int64_t> obras;
    int perdidas = 0;
    for (const auto &c : casos) {
        obras.push_back(Obra(QString::fromUtf8(c.numObra), QString::fromUtf8(c.cliente), QStringLiteral("2014-01-10"), QStringLiteral("")));
        Fonte(c.num1, QString::fromUtf8(c.codi), QStringLiteral("10/01/2014"), 1, QStringLiteral("S"));
        // Every unmatched case adds one expected "not found" message.
        perdidas += c.encontrada ? 0 : 1;
    }

    AcertaDataFimObras();

    for (std::size_t i = 0; i < obras.size(); ++i)
        EXPECT_EQ(Fim(obras[i]), casos[i].encontrada ? QString() : QStringLiteral("2014-01-10")) << casos[i].nome;
    EXPECT_EQ(janela.TextosMensagens(), QStringList(perdidas, QStringLiteral("Obra Não Encontrada")));
}

TEST_F(DataFimObrasTeste, SemStagingNadaMudaNemSeMostra)
{
    const int64_t obra = Obra(QStringLiteral("0012"), QStringLiteral("00000C01"), QStringLiteral("2014-01-10"), QStringLiteral(""));
    // When the window names a different database, the procedure must change no work and show no
    // message.
    janela.baseDados = QStringLiteral("Outra");
    AcertaDataFimObras();
    EXPECT_EQ(Fim(obra), QString());
    EXPECT_TRUE(janela.mensagens.empty());
}

} // namespace
