/*
 * Runs the DBF-to-SQL conversion command end to end against a test server and checks what it
 * leaves behind. Each test writes .dbf files into a temporary folder and adjusts the converter
 * window state. It then runs the command and inspects the window's messages, report lines,
 * progress values and wait cursor, plus the SQLite staging database and the target database.
 * Executa snapshots the folder's listing into janela.ficheiros just before the command, so every
 * file a test needs must be written or removed before that call. Several tests read SQLite's
 * "explain query plan" output to prove that the later look-ups seek the indexes the copy created.
 */
#include "app/Comandos.h"
#include "app/ConverteDbfParaSql.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Registos.h"
#include "support/EscritorDbf.h"
#include "support/FalhaConfirmacao.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

namespace {

// A successful run ends with this text as its last message. Tests compare against it to tell a
// finished copy from one that stopped with an error box.
const QString Fim = QStringLiteral("Fim de Conversão de DBF para SQL");

// Fixture that adds a temporary source folder to ServidorTeste's server, window and connections,
// plus helpers that write sources, run the command and read the staging database back.
class ConverteDbfParaSqlTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Stops the test if the temporary folder could not be made, before the converter is
        // pointed at an unusable path.
        ASSERT_TRUE(fontes.isValid());
        // Makes the command read its .dbf sources from this test's own folder.
        janela.caminho = fontes.path();
    }

    // Absolute path of a source file inside the temporary folder, used both for writing and for
    // cutting or appending bytes.
    QString Fonte(const QString &nome) const { return QDir(fontes.path()).filePath(nome); }

    void Escreve(const QString &nome, const std::vector<CampoTeste> &campos, const std::vector<LinhaTeste> &linhas,
                 const OpcoesDbf &opcoes = {})
    {
        // Options default to empty, so callers that need special header bytes or deleted rows pass
        // OpcoesDbf explicitly.
        EscreveDbf(Fonte(nome), campos, linhas, opcoes);
    }

    // The three files that the final statements need.
    void EscreveRequeridos()
    {
        // ZdTb10 and ZdTb11 receive the Equivalencia column, and ZdPr03's CLIE and NUM1..NUM3 back
        // the Clie_Convertido_Num3_Num2_Num1 index. Without ZdPr03 the command refuses to start,
        // as SemZdPr03RecusadoAntesDeTudo shows.
        Escreve(QStringLiteral("ZdTb10.dbf"), {{"CODI", 'C', 3}, {"DESC", 'C', 30}},
                {{QStringLiteral("G1"), QStringLiteral("Grupo")}});
        Escreve(QStringLiteral("ZdTb11.dbf"), {{"CODI", 'C', 3}, {"DESC", 'C', 30}},
                {{QStringLiteral("F1"), QStringLiteral("Família")}});
        Escreve(QStringLiteral("ZdPr03.dbf"),
                {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}, {"QTD", 'N', 10, 2}},
                {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), 2.0}});
    }

    // The file list as flsFicheiros shows the folder.
    void Executa()
    {
        // Sorted by name ignoring case, e.g. OUTRO.dbf, ZdCl01.dbf, zdfr01.dbf, ZdPr03.dbf,
        // ZdTb10.dbf, ZdTb11.dbf. Indexes into this list are what ficheiroSeleccionado reports.
        // The listing is refreshed on each call, so files written between two runs are picked up.
        janela.ficheiros = QDir(fontes.path()).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        ConverteDbfParaSql();
    }

    void AbreStaging(const QString &nome = NomeStaging())
    {
        // Opens the staging database on the fixture's server. The default name is the one the
        // command itself creates.
        staging.Abre(Servidor(), nome, QStringLiteral("sa"), QString(), 30, 15);
    }

    bool ExisteTabela(const QString &nome)
    {
        // The name is matched exactly against sqlite_master, whose text comparison is
        // case-sensitive by default. Callers therefore pass the upper-case names the copy gives
        // its tables, such as "ZDCL01".
        return Valor(staging, QStringLiteral("select count(*) from sqlite_master where type='table' and name = '%1'").arg(nome)).toInt() == 1;
    }

    QStringList Colunas(const QString &tabela)
    {
        QStringList r;
        Registos rs;
        rs.Abre(staging, QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(tabela));
        for (; !rs.Fim(); rs.MoveSeguinte())
            r << rs.Valor(0).toString();
        return r;
    }

    // An empty string when there are no messages lets assertion failures stream it without a
    // bounds check.
    QString UltimaMensagem() const { return janela.mensagens.empty() ? QString() : janela.mensagens.back().texto; }

    // Each test gets a fresh folder, and it is deleted with the fixture, so no source file leaks
    // from one test to the next.
    QTemporaryDir fontes;
};

TEST_F(ConverteDbfParaSqlTeste, CopiaSoOsFicheirosZDSemOlharAMaiusculas)
{
    EscreveRequeridos();
    // The prefix is matched without regard to case: ZdCl01 and the all-lower-case zdfr01 are both
    // copied, while OUTRO.dbf is left out.
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}});
    Escreve(QStringLiteral("zdfr01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("F1")}, {QStringLiteral("F2")}});
    Escreve(QStringLiteral("OUTRO.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("X")}});
    Executa();

    // A single message means no warning or error box came before the final one.
    ASSERT_EQ(janela.mensagens.size(), 1u) << UltimaMensagem().toStdString();
    EXPECT_EQ(janela.mensagens[0].texto, Fim);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Informacao);
    // After the loop the selection rests on the last entry of the listing, index 5 (ZdTb11.dbf) in
    // the order above.
    EXPECT_EQ(janela.ficheiroSeleccionado, janela.ficheiros.size() - 1);
    // Zero means each wait cursor the command set was restored.
    EXPECT_EQ(janela.cursorEspera, 0);

    AbreStaging();
    // Every copied table is named in upper case whatever the file's case, so zdfr01.dbf becomes
    // ZDFR01.
    for (const char *t : {"ZDCL01", "ZDFR01", "ZDTB10", "ZDTB11", "ZDPR03"})
        EXPECT_TRUE(ExisteTabela(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(ExisteTabela(QStringLiteral("OUTRO")));
    // Conta can use the mixed-case name because SQLite identifiers in a statement are
    // case-insensitive.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdFr01")), 2);

    // The final statements: the two code-translation columns (3 characters at
    // most, Null at first) and the indexes of the product-movement lines and
    // of the source clients.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdTb10"), QStringLiteral("Equivalencia is null")), 1);
    // Three characters fit the Equivalencia column, while the four-character update below must be
    // refused by the staging database itself.
    EXPECT_NO_THROW(staging.Executa(QStringLiteral("update ZdTb11 set Equivalencia = '001'")));
    EXPECT_THROW(staging.Executa(QStringLiteral("update ZdTb10 set Equivalencia = '0001'")), ErroBD);
    // The lookup confirms both that the index exists and that it belongs to ZDPR03's table.
    EXPECT_EQ(Valor(staging, QStringLiteral("select tbl_name from sqlite_master where type='index' and name='Clie_Convertido_Num3_Num2_Num1'")).toString(),
              QStringLiteral("ZDPR03"));
    EXPECT_EQ(Valor(staging, QStringLiteral("select tbl_name from sqlite_master where type='index' and name='ZDCL01_Codi'")).toString(),
              QStringLiteral("ZDCL01"));
}

// The staging database is made anew, but the report's file beside it keeps
// what earlier runs wrote, and the copy heads its own part.
TEST_F(ConverteDbfParaSqlTeste, OFicheiroDoRelatorioFicaEACopiaTemOSeuCabecalho)
{
    // The first run writes one header line and one folder line to the report file.
    EscreveRequeridos();
    Executa();
    {
        QFile f(CaminhoRelatorio());
        // Appending stands in for a line an earlier conversion left, to prove the next run does
        // not truncate the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("aviso de uma conversão\n");
    }
    // This run re-creates the staging database but must add to the report file.
    Executa();

    ASSERT_EQ(janela.mensagens.size(), 2u) << UltimaMensagem().toStdString();
    EXPECT_EQ(UltimaMensagem(), Fim);
    const QStringList linhas = LinhasFicheiroRelatorio();
    // Expected layout: first run's header and folder line (0, 1), the appended line (2), a blank
    // separator (3), and the second run's header and folder line (4, 5).
    ASSERT_EQ(linhas.size(), 6) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas[2], QStringLiteral("aviso de uma conversão"));
    // Both runs' parts start with the same kind of header, followed by the source folder they
    // read.
    for (int i : {0, 4}) {
        EXPECT_TRUE(linhas[i].startsWith(QStringLiteral("==== "))) << linhas[i].toStdString();
        EXPECT_TRUE(linhas[i].endsWith(QStringLiteral(" - Passo 2: Converter de DBF para SQL ===="))) << linhas[i].toStdString();
        EXPECT_EQ(linhas[i + 1], QStringLiteral("Ficheiros de ") + fontes.path());
    }
    // The blank line separates the second run's part from what was already in the file.
    EXPECT_EQ(linhas[3], QString());
}

// The opening balances look each entity's latest year up by code (and
// warehouse): the copy gives the balance files that are there an index the
// look-up seeks.
TEST_F(ConverteDbfParaSqlTeste, IndicesDosSaldosAnuais)
{
    EscreveRequeridos();
    // A yearly balance layout shared by ZdCl02. ZdPr02 adds the warehouse field DEPA between code
    // and year.
    const std::vector<CampoTeste> saldos = {{"CODI", 'C', 10}, {"ANO", 'N', 4, 0}, {"DEBI0", 'N', 12, 2}};
    Escreve(QStringLiteral("ZdCl02.dbf"), saldos, {{QStringLiteral("C1"), 2014.0, 10.0}});
    Escreve(QStringLiteral("ZdPr02.dbf"), {{"CODI", 'C', 10}, {"DEPA", 'C', 3}, {"ANO", 'N', 4, 0}, {"DEBI0", 'N', 12, 2}},
            {{QStringLiteral("P1"), QStringLiteral("1"), 2014.0, 3.0}});
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);

    AbreStaging();
    struct Caso {
        const char *indice, *tabela, *consulta;
    };
    // Each case gives the index name, the table it must sit on, and a look-up that should seek it.
    // The third case only needs Codi as the index's leading column.
    const Caso casos[] = {
        {"ZDCL02_Codi_Ano", "ZDCL02", "select * from ZdCl02 where Codi=? Order by Ano DESC Limit 1"},
        {"ZDPR02_Codi_Depa_Ano", "ZDPR02", "select * from ZdPr02 where Codi=? and Depa=? Order by Ano DESC Limit 1"},
        {"ZDPR02_Codi_Depa_Ano", "ZDPR02", "select distinct Depa from ZdPr02 where Codi=? order by Depa"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.consulta);
        EXPECT_EQ(Valor(staging, QStringLiteral("select tbl_name from sqlite_master where type='index' and name='%1'")
                                     .arg(QLatin1String(c.indice)))
                      .toString(),
                  QLatin1String(c.tabela));
        const QString consulta = QLatin1String(c.consulta);
        Registos plano;
        // The count of placeholders picks the bindings: one ? gets "P1", and two get "P1" and
        // "001" for Codi and Depa.
        plano.Abre(staging, QStringLiteral("explain query plan ") + consulta, Registos::Modo::Leitura,
                   consulta.count(QLatin1Char('?')) == 1 ? QVariantList{QStringLiteral("P1")}
                                                         : QVariantList{QStringLiteral("P1"), QStringLiteral("001")});
        QStringList detalhes;
        for (; !plano.Fim(); plano.MoveSeguinte())
            detalhes << plano.Valor(QStringLiteral("detail")).toString();
        const QString texto = detalhes.join(QStringLiteral(" | "));
        // SEARCH means the index is used for a key look-up rather than a full SCAN. No TEMP B-TREE
        // means the ORDER BY on Ano or Depa is served by the index order instead of a separate
        // sort.
        EXPECT_TRUE(texto.startsWith(QStringLiteral("SEARCH ")) && texto.contains(QLatin1String(c.indice))
                    && !texto.contains(QStringLiteral("TEMP B-TREE")))
            << texto.toStdString();
    }
    // the files that are not there get none, and no error
    EXPECT_EQ(Valor(staging, QStringLiteral("select count(*) from sqlite_master where type='index' and name='ZDFR02_Codi_Ano'")).toInt(), 0);
}

// The line test of a client document, once per document of the movement
// history, seeks the product lines' index that the copy creates.
TEST_F(ConverteDbfParaSqlTeste, IndiceDasLinhasDeUmDocumento)
{
    EscreveRequeridos();
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);

    AbreStaging();
    Registos plano;
    // Parameters bind in order to Clie, Num3, Num2 and Num1, which is the index's column order
    // after Convertido.
    plano.Abre(staging,
               QStringLiteral("explain query plan Select NumRegisto from ZdPr03 where Clie=? and Convertido='N' and "
                              "Num3=? and Num2=? and Num1=?"),
               Registos::Modo::Leitura, {QStringLiteral("C1"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    QStringList detalhes;
    for (; !plano.Fim(); plano.MoveSeguinte())
        detalhes << plano.Valor(QStringLiteral("detail")).toString();
    const QString texto = detalhes.join(QStringLiteral(" | "));
    // Finding NUM1=? in the plan shows the seek reaches the index's last column, not just a prefix
    // of it.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("SEARCH ")) && texto.contains(QStringLiteral("Clie_Convertido_Num3_Num2_Num1"))
                && texto.contains(QStringLiteral("NUM1=?")))
        << texto.toStdString();
}

// Each field type's column and value, nulls, a deleted row, the numbering.
TEST_F(ConverteDbfParaSqlTeste, FormatoDaTabelaDeStaging)
{
    EscreveRequeridos();
    // One field of each DBF type. The options mark the row at index 1 ("APAGADO") as deleted, so
    // it must not reach the staging table.
    Escreve(QStringLiteral("ZdCl01.dbf"),
            {{"CODI", 'C', 10}, {"NOME", 'C', 40}, {"DATA", 'D', 8}, {"SALDO", 'N', 14, 6}, {"TAXA", 'F', 8, 2},
             {"ACTIVO", 'L', 1}, {"NOTAS", 'M', 10}},
            {{QStringLiteral("  C1  "), QStringLiteral("Conceição"), QDate(2014, 12, 25), 12.345678, 1.5, true, QVariant()},
             {QStringLiteral("APAGADO"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
             {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
             {QStringLiteral("C3"), QStringLiteral("x"), QDate(2001, 2, 3), -7, 0, false, QVariant()}},
            OpcoesDbf{0x57, {1}});
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);

    AbreStaging();
    // The memo field NOTAS gets no column. NumRegisto and CONVERTIDO are placed before the source
    // fields.
    EXPECT_EQ(Colunas(QStringLiteral("ZDCL01")),
              (QStringList{QStringLiteral("NumRegisto"), QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"),
                           QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("SALDO"), QStringLiteral("TAXA"),
                           QStringLiteral("ACTIVO")}));

    using Linha = std::tuple<int, QString, QString, QString, QString, double, double, QString>;
    // Rows are read in NumRegisto order so the comparison also checks the numbering.
    std::vector<Linha> lidas;
    Registos r;
    r.Abre(staging, QStringLiteral("select * from ZdCl01 order by NumRegisto"));
    for (; !r.Fim(); r.MoveSeguinte())
        lidas.emplace_back(r.Valor(QStringLiteral("NumRegisto")).toInt(), r.Valor(QStringLiteral("CONVERTIDO")).toString(),
                           r.Valor(QStringLiteral("CODI")).toString(), r.Valor(QStringLiteral("NOME")).toString(),
                           r.Valor(QStringLiteral("DATA")).toString(), r.Valor(QStringLiteral("SALDO")).toDouble(),
                           r.Valor(QStringLiteral("TAXA")).toDouble(), r.Valor(QStringLiteral("ACTIVO")).toString());
    // Worked values: "  C1  " keeps its leading spaces but loses the trailing ones; 25/12/2014 is
    // the date as dd/MM/yyyy text; 12.345678 is kept to four decimals as 12.3457; true/false
    // become "T"/"F". The all-null row takes number 2 because the deleted row is skipped and
    // numbering stays contiguous.
    const std::vector<Linha> esperadas = {
        {1, QStringLiteral("N"), QStringLiteral("  C1"), QStringLiteral("Conceição"), QStringLiteral("25/12/2014"), 12.3457, 1.5, QStringLiteral("T")},
        {2, QStringLiteral("N"), QString(), QString(), QString(), 0.0, 0.0, QString()},
        {3, QStringLiteral("N"), QStringLiteral("C3"), QStringLiteral("x"), QStringLiteral("03/02/2001"), -7.0, 0.0, QStringLiteral("F")},
    };
    EXPECT_EQ(lidas, esperadas);
    // A null becomes empty text or 0, never a database Null.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01"),
                    QStringLiteral("CODI is null or NOME is null or DATA is null or SALDO is null or TAXA is null or ACTIVO is null")),
              0);
    // Texts no longer than the field.
    EXPECT_THROW(staging.Executa(QStringLiteral("insert into ZDCL01 (NOME) values (?)"), {QString(41, QLatin1Char('a'))}), ErroBD);
    EXPECT_NO_THROW(staging.Executa(QStringLiteral("insert into ZDCL01 (NOME) values (?)"), {QString(40, QLatin1Char('a'))}));
}

// A date field that holds no date keeps its row, without a date; the report
// names the file, the record (deleted ones counted), the field and the value
// as it stood. A blank date and one of zeros are the source's own "no date".
TEST_F(ConverteDbfParaSqlTeste, DataInvalidaCopiadaVaziaENomeada)
{
    // Every case is a live record; only the first, deleted record sits outside this table.
    EscreveRequeridos();
    const struct {
        const char *valor; // the field's 8 bytes; nullptr: blank
        const char *copiada;
        bool nomeada;
    } casos[] = {
        {"20141332", "", true}, {"20140229", "", true}, {"2014  01", "", true}, {"ABCDEFGH", "", true},
        {nullptr, "", false}, {"00000000", "", false}, {"20140228", "28/02/2014", false},
    };
    // The deleted first record carries an impossible date. Because no report line is expected for
    // it, deleted records are not checked, though they still count in the record numbers.
    std::vector<LinhaTeste> linhas{{QStringLiteral("APAGADA"), QVariant(QByteArray("20141332"))}};
    for (const auto &c : casos)
        linhas.push_back({QStringLiteral("C"), c.valor ? QVariant(QByteArray(c.valor)) : QVariant()});
    Escreve(QStringLiteral("ZdCl03.dbf"), {{"CODI", 'C', 10}, {"DATA", 'D', 8}}, linhas, OpcoesDbf{0x57, {0}});
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);

    AbreStaging();
    Registos r;
    r.Abre(staging, QStringLiteral("select DATA from ZDCL03 order by NumRegisto"));
    QStringList copiadas, esperadas, nomeadas;
    for (; !r.Fim(); r.MoveSeguinte())
        copiadas << r.Valor(0).toString();
    int registo = 1; // the deleted record is the first
    for (const auto &c : casos) {
        // Record numbers start at 2 for the first case because the deleted record holds number 1.
        ++registo;
        esperadas << QString::fromLatin1(c.copiada);
        // Worked example: the first case yields "ZdCl03.dbf, registo 2, campo DATA: \"20141332\"",
        // with month 13 shown as it stood. "20140229" fails because 2014 is not a leap year.
        if (c.nomeada)
            nomeadas << QStringLiteral("Data Inválida (copiada sem data)-> ZdCl03.dbf, registo %1, campo DATA: \"%2\"")
                            .arg(registo)
                            .arg(QString::fromLatin1(c.valor));
    }
    EXPECT_EQ(copiadas, esperadas);
    QStringList relatorio = janela.LinhasRelatorio();
    // After reversal the lines must be in record order, so the check expects LinhasRelatorio to
    // give them from the last record back to the first.
    std::reverse(relatorio.begin(), relatorio.end());
    EXPECT_EQ(relatorio, nomeadas);
}

// A file that holds more whole records than its header counts: the copy
// takes the counted ones, and the report (the box and the file) names the
// file and how many more it holds, in the words for one and for several.
TEST_F(ConverteDbfParaSqlTeste, RegistosAlemDoCabecalhoNomeados)
{
    // Each case lists the rows the header counts, the whole rows written beyond them, and the
    // single report line expected, in its plural or singular wording.
    struct Caso {
        QStringList contados, alem;
        QString linha;
    };
    const Caso casos[] = {
        {{QStringLiteral("C1"), QStringLiteral("C2")}, {QStringLiteral("C3"), QStringLiteral("C4"), QStringLiteral("C5")},
         QStringLiteral("Registos Além do Cabeçalho (não copiados)-> ZdCl01.dbf: 3 registos depois dos 2 que o cabeçalho "
                        "conta")},
        {{QStringLiteral("C1")}, {QStringLiteral("C2")},
         QStringLiteral("Registos Além do Cabeçalho (não copiados)-> ZdCl01.dbf: 1 registo depois do único que o "
                        "cabeçalho conta")},
    };
    EscreveRequeridos();
    const std::vector<CampoTeste> campos{{"CODI", 'C', 5}};
    const QString fonte = Fonte(QStringLiteral("ZdCl01.dbf"));
    // The same file name is rewritten on each pass, so each case runs alone against a fresh
    // ZdCl01.dbf.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        std::vector<std::vector<QVariant>> contados, alem;
        for (const QString &v : c.contados)
            contados.push_back({v});
        for (const QString &v : c.alem)
            alem.push_back({v});
        Escreve(QStringLiteral("ZdCl01.dbf"), campos, contados);
        // Appended where the end-of-file byte stood, which follows them.
        CortaFicheiro(fonte, QFileInfo(fonte).size() - 1);
        // The extra rows are written without their own header count, and the end byte is put back
        // after them.
        AcrescentaAoFicheiro(fonte, RegistosDbf(campos, alem) + QByteArray("\x1A", 1));
        // Both message and report lists are cleared so the checks below see only this pass's
        // output.
        janela.mensagens.clear();
        janela.relatorio.clear();
        Executa();
        ASSERT_EQ(UltimaMensagem(), Fim);

        AbreStaging();
        // Only the header's count is copied: 2 rows in the first case and 1 in the second.
        EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01")), c.contados.size());
        // The connection is closed so the next pass's run finds no staging connection held open by
        // the test.
        staging.Fecha();
        EXPECT_EQ(janela.LinhasRelatorio(), QStringList{c.linha});
        EXPECT_TRUE(LinhasFicheiroRelatorio().contains(c.linha)) << LinhasFicheiroRelatorio().join(QLatin1Char('\n')).toStdString();
    }
}

// Field names that cannot name the staging table's columns are refused with
// the file and the field, before anything of the file is copied; a memo field
// gets no column, so its name does not matter.
TEST_F(ConverteDbfParaSqlTeste, NomesDeCampoRecusadosComOFicheiroEOCampo)
{
    // Each case is one file whose field list should be refused, with the fragments its error must
    // contain. An empty list means the file is copied instead.
    struct Caso {
        const char *ficheiro;
        std::vector<CampoTeste> campos;
        std::vector<const char *> partes; // all in the message; nothing: copied
    };
    // In order: an exact duplicate, a duplicate differing only in case, a name clashing with the
    // added CONVERTIDO column (ignoring case), an empty name, a name with a control byte shown
    // escaped as \x01, and a memo field sharing a name, which is accepted.
    const Caso casos[] = {
        {"ZdDup01.dbf", {{"CODI", 'C', 5}, {"CODI", 'C', 5}}, {"\"CODI\"", "campo 2"}},
        {"ZdDup02.dbf", {{"Nome", 'C', 5}, {"NOME", 'C', 5}}, {"\"NOME\"", "\"Nome\""}},
        {"ZdDup03.dbf", {{"CODI", 'C', 5}, {"convertido", 'C', 1}}, {"\"convertido\""}},
        {"ZdVaz01.dbf", {{"CODI", 'C', 5}, {"", 'C', 5}}, {"campo 2", "sem nome"}},
        {"ZdCtl01.dbf", {{"A\x01" "B", 'C', 5}}, {"campo 1", "A\\x01B"}},
        {"ZdMem01.dbf", {{"CODI", 'C', 5}, {"CODI", 'M', 10}}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ficheiro);
        // Emptying and re-creating the folder leaves only this case's file and the required ones,
        // so earlier cases' files cannot trigger the error.
        QDir(fontes.path()).removeRecursively();
        QDir().mkpath(fontes.path());
        EscreveRequeridos();
        // One row with every field set to "x", enough to show whether any data was copied.
        std::vector<LinhaTeste> linhas{LinhaTeste(c.campos.size(), QVariant(QByteArray("x")))};
        Escreve(QString::fromLatin1(c.ficheiro), c.campos, linhas);
        janela.mensagens.clear();
        Executa();
        // The first message is the one checked, because a refusal is expected to come before any
        // other box.
        ASSERT_FALSE(janela.mensagens.empty());
        const auto &m = janela.mensagens.front();
        if (c.partes.empty()) {
            AbreStaging();
            // chopped(4) drops ".dbf", e.g. "ZdMem01". The memo duplicate's file must land as a
            // one-row table.
            EXPECT_EQ(Conta(staging, QString::fromLatin1(c.ficheiro).chopped(4)), 1);
            staging.Fecha();
            continue;
        }
        EXPECT_EQ(m.icone, JanelaConversor::Icone::Erro);
        EXPECT_TRUE(m.texto.contains(QString::fromLatin1(c.ficheiro))) << m.texto.toStdString();
        for (const char *p : c.partes)
            EXPECT_TRUE(m.texto.contains(QString::fromLatin1(p))) << p << " em " << m.texto.toStdString();
        AbreStaging();
        // No table for the refused file shows the check ran before anything of it was created.
        EXPECT_FALSE(ExisteTabela(QString::fromLatin1(c.ficheiro).chopped(4).toUpper()));
        staging.Fecha();
    }
}

// The product lines' queries of the posting, one per document or line, each
// seek an index of the copy: by client, by supplier, by document of any
// party, by record.
TEST_F(ConverteDbfParaSqlTeste, LinhasDeProdutoPorIndice)
{
    EscreveRequeridos();
    // A document's lines with client, supplier, the three number parts, type and date, enough
    // columns for every look-up below.
    Escreve(QStringLiteral("ZdPr03.dbf"),
            {{"CLIE", 'C', 10}, {"FORN", 'C', 10}, {"NUM1", 'C', 8}, {"NUM2", 'C', 2}, {"NUM3", 'C', 4}, {"TIPO", 'C', 1},
             {"CODI", 'C', 16}, {"QUAN", 'N', 10, 2}, {"DATA", 'D', 8}},
            {{QStringLiteral("C1"), QString(), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("01"),
              QStringLiteral("C"), QStringLiteral("P1"), 2.0, QDate(2005, 3, 15)}});
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);
    AbreStaging();
    struct Consulta {
        const char *condicao;
        int parametros;
        const char *indice;
    };
    // Each entry gives a WHERE shape, its placeholder count, and a fragment the plan must name.
    // "PRIMARY KEY" is how SQLite's plan reports a look-up by the integer key NumRegisto.
    const Consulta consultas[] = {
        {"Clie=? and Convertido='N' and Num1=?", 2, "Clie_Num1_Convertido"},
        {"Clie=? and Convertido='N' and Num1=? and Num2=? and Num3=?", 4, "Clie_Convertido_Num3_Num2_Num1"},
        {"Forn=? and Convertido='N' and Num1=? and Num3=?", 3, "Forn_Convertido_Num1"},
        // The line test of a supplier's document.
        {"Forn=? and Convertido='N' and Num3=? and Num1=? and Data=?", 4, "Forn_Convertido_Num1"},
        {"Convertido='N' and Num1=?", 1, "Num1_Num2_Num3"},
        {"Convertido='N' and Num1=? and Num2=? and Num3=? and Tipo=?", 4, "Num1_Num2_Num3"},
        // A document's lines found by its date too.
        {"Clie=? and Convertido='N' and Num3=? and Num2=? and Num1=? and Data=?", 5, "Clie_Convertido_Num3_Num2_Num1"},
        {"Clie=? and Convertido='N' and Num1=? and Data=? and Num2=? and Num3=?", 5, "Clie_Convertido_Num3_Num2_Num1"},
        {"Forn=? and Convertido='N' and Num1=? and Data=? and Num3=?", 4, "Forn_Convertido_Num1"},
        {"Convertido='N' and Num1=? and Data=? and Num2=? and Num3=? and Tipo=?", 5, "Num1_Num2_Num3"},
        {"Clie=? and Convertido='N' and Num1=? and NumRegisto=?", 3, "PRIMARY KEY"},
    };
    for (const Consulta &c : consultas) {
        QVariantList valores;
        // Every placeholder gets the same value, since the plan depends on the query's shape and
        // not on the values.
        for (int i = 0; i < c.parametros; ++i)
            valores << QStringLiteral("1");
        Registos plano;
        // The trailing order by NumRegisto is part of each look-up's shape. Unlike the balance
        // test, a temporary sort is not ruled out here.
        plano.Abre(staging, QStringLiteral("explain query plan Select * from ZdPr03 where ") + QString::fromLatin1(c.condicao)
                                + QStringLiteral(" order by NumRegisto"),
                   Registos::Modo::Leitura, valores);
        QStringList detalhes;
        for (; !plano.Fim(); plano.MoveSeguinte())
            detalhes << plano.Valor(QStringLiteral("detail")).toString();
        const QString texto = detalhes.join(QLatin1Char('|'));
        EXPECT_TRUE(texto.startsWith(QStringLiteral("SEARCH ")) && texto.contains(QString::fromLatin1(c.indice)))
            << c.condicao << "\n  " << texto.toStdString();
    }
}

// The same table on SQL Server, as its dialect writes it.
TEST_F(ConverteDbfParaSqlTeste, TabelaEIndiceNoSqlServer)
{
    // Each entry's last number is the previous one plus the previous field's length, counting from
    // 1: 1+10=11, 11+8=19, 19+12=31, and so on.
    const std::vector<CampoDbf> campos = {{QStringLiteral("CODI"), 'C', 10, 0, 1}, {QStringLiteral("DATA"), 'D', 8, 0, 11},
                                          {QStringLiteral("SALDO"), 'N', 12, 2, 19}, {QStringLiteral("TAXA"), 'F', 8, 2, 31},
                                          {QStringLiteral("ACTIVO"), 'L', 1, 0, 39}, {QStringLiteral("NOTAS"), 'M', 10, 0, 40},
                                          {QStringLiteral("A]B"), 'C', 2, 0, 50}};
    const DialectoSqlServer d;
    // Dialect mapping checked on this text: D becomes varchar(10), N and F become money, L becomes
    // varchar(1), and the memo NOTAS is dropped. "A]B" is quoted as [A]]B] by doubling the closing
    // bracket, and the key constraint is named PRK_ plus the table.
    EXPECT_EQ(SqlCriaTabela(d, DefinicaoTabelaStaging(QStringLiteral("ZDCL01"), campos)),
              QStringLiteral("CREATE TABLE [ZDCL01] ([NumRegisto] numeric(18,0) IDENTITY(1,1) NOT NULL, "
                             "[CONVERTIDO] varchar(1) NULL, [CODI] varchar(10) NULL, [DATA] varchar(10) NULL, "
                             "[SALDO] money NULL, [TAXA] money NULL, [ACTIVO] varchar(1) NULL, [A]]B] varchar(2) NULL, "
                             "CONSTRAINT [PRK_ZDCL01] PRIMARY KEY NONCLUSTERED ([NumRegisto]))"));
    // On SQL Server the index is created in the dbo schema, with its columns ascending in the
    // order given.
    EXPECT_EQ(d.CriaIndice(QStringLiteral("Clie_Convertido_Num3_Num2_Num1"), QStringLiteral("ZDPR03"),
                           {QStringLiteral("CLIE"), QStringLiteral("CONVERTIDO"), QStringLiteral("NUM3"),
                            QStringLiteral("NUM2"), QStringLiteral("NUM1")}),
              QStringLiteral("CREATE NONCLUSTERED INDEX [Clie_Convertido_Num3_Num2_Num1] ON [dbo].[ZDPR03]([CLIE] ASC,"
                             "[CONVERTIDO] ASC,[NUM3] ASC,[NUM2] ASC,[NUM1] ASC)WITH (PAD_INDEX  = OFF, "
                             "STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, "
                             "DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]"));
}

TEST_F(ConverteDbfParaSqlTeste, FicheiroSemLinhasDaTabelaVaziaComColunas)
{
    EscreveRequeridos();
    // An empty row list still writes a header, so the table must be created with its columns and
    // no rows.
    Escreve(QStringLiteral("ZdVz01.dbf"), {{"CODI", 'C', 5}, {"VALOR", 'N', 10, 2}}, {});
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);
    AbreStaging();
    EXPECT_EQ(Colunas(QStringLiteral("ZDVZ01")),
              (QStringList{QStringLiteral("NumRegisto"), QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("VALOR")}));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDVZ01")), 0);
}

TEST_F(ConverteDbfParaSqlTeste, SemeiaODestinoUmaSoVez)
{
    EscreveRequeridos();
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}, {QStringLiteral("C2")}});
    // The first run seeds the target's fixed tables. The second run below checks they are not
    // seeded again.
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);

    struct Iva {
        const char *codigo, *descricao;
        double taxa;
        const char *zona, *compraVenda;
    };
    // The twelve expected rows in NumRegisto order. They are compared field by field, and the
    // cursor must end right after the last one.
    const Iva ivas[] = {
        {"13", "Iva 13% Compras (A)", 13, "A", "C"}, {"15", "Iva 15% Compras (A)", 15, "A", "C"},
        {"17", "Iva 17% Compras (C)", 17, "C", "C"}, {"19", "Iva 19% Compras (C)", 19, "C", "C"},
        {"21", "Iva 21% Compras (C)", 21, "C", "C"}, {"18", "Iva 12% Compras (A)", 12, "A", "C"},
        {"14", "Iva 13% Vendas (A)", 13, "A", "V"},  {"16", "Iva 15% Vendas (A)", 15, "A", "V"},
        {"20", "Iva 12% Vendas (A)", 12, "A", "V"},  {"22", "Iva 17% Vendas (A)", 17, "C", "V"},
        {"23", "Iva 19% Vendas (A)", 19, "C", "V"},  {"24", "Iva 21% Vendas (A)", 21, "C", "V"},
    };
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select * from TabIva order by NumRegisto"));
        for (const Iva &i : ivas) {
            ASSERT_FALSE(r.Fim());
            EXPECT_EQ(r.Valor(QStringLiteral("Codigo")).toString(), QString::fromLatin1(i.codigo));
            EXPECT_EQ(r.Valor(QStringLiteral("Descricao")).toString(), QString::fromLatin1(i.descricao));
            EXPECT_DOUBLE_EQ(r.Valor(QStringLiteral("Taxa")).toDouble(), i.taxa) << i.codigo;
            EXPECT_EQ(r.Valor(QStringLiteral("Zona")).toString(), QString::fromLatin1(i.zona)) << i.codigo;
            EXPECT_EQ(r.Valor(QStringLiteral("CompraVenda")).toString(), QString::fromLatin1(i.compraVenda)) << i.codigo;
            r.MoveSeguinte();
        }
        EXPECT_TRUE(r.Fim());
    }
    // All twelve rows share these default values, with DataSys set.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva"),
                    QStringLiteral("Incluido = 0 and Utilizador = '00' and DataSys is not null and IvaServicos = 0 and IvaPortes = 0 "
                                   "and TaxaInerente = 0 and Situacao = 'B' and Saft_TipoImposto = '' and "
                                   "Saft_TipoImpostoDescricao = '' and Saft_TipoTaxa = '' and Saft_TipoTaxaDescricao = ''")),
              12);

    struct Tipo {
        const char *codigo, *descricao, *modulo, *afectaStk;
    };
    // Ten movement types in NumRegisto order. Descriptions hold non-ASCII characters, hence
    // fromUtf8 when comparing below.
    const Tipo tipos[] = {
        {"SOB", "Saida para Obras", "ST", "S+"},          {"DOB", "Devolução de Obras", "ST", "S-"},
        {"TFC", "Talão / Factura (9012)", "ST", "S+"},    {"DTF", "Dev. Talão / Factura (9013)", "ST", "S-"},
        {"GR+", "Guia de Remessa(9005)", "FC", "S+"},     {"GR-", "Dev. Guia de Remessa (9009)", "ST", "S-"},
        {"AE+", "Acerto de Inconsistencia (E+)", "ST", "E+"}, {"AE-", "Acerto de Inconsistencia (E-)", "ST", "E-"},
        {"AS+", "Acerto de Inconsistencia (S+)", "ST", "S+"}, {"AS-", "Acerto de Inconsistencia (S-)", "ST", "S-"},
    };
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select * from TabTipoMov order by NumRegisto"));
        for (const Tipo &t : tipos) {
            ASSERT_FALSE(r.Fim());
            EXPECT_EQ(r.Valor(QStringLiteral("Codigo")).toString(), QString::fromLatin1(t.codigo));
            EXPECT_EQ(r.Valor(QStringLiteral("Descricao")).toString(), QString::fromUtf8(t.descricao));
            EXPECT_EQ(r.Valor(QStringLiteral("Modulo")).toString(), QString::fromLatin1(t.modulo)) << t.codigo;
            EXPECT_EQ(r.Valor(QStringLiteral("AfectaStk")).toString(), QString::fromLatin1(t.afectaStk)) << t.codigo;
            r.MoveSeguinte();
        }
        EXPECT_TRUE(r.Fim());
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"),
                    QStringLiteral("Observa = '' and AfectaCli = 'NA' and AfectaFor = 'NA' and AfectaBan = 'NA' "
                                   "and AfectaCaixa = 'NA' and AfectaIva = 0")),
              10);
    // Both supplier groups, in order, each with user "00".
    EXPECT_EQ(Valor(destino, QStringLiteral("select group_concat(Codigo || ':' || Descricao || ':' || Utilizador, ';') from "
                                            "(select * from TabGrupoFor order by NumRegisto)")).toString(),
              QStringLiteral("001:Fornecedores:00;002:Outros Credores:00"));

    // Between the two runs: a seeded row changed by the user, a staging row
    // converted, a group translated.
    destino.Executa(QStringLiteral("update TabIva set Descricao = 'Mudada' where Codigo = '13'"));
    // Removing group 002 lets the second run show that only missing seeded rows are added back.
    destino.Executa(QStringLiteral("delete from TabGrupoFor where Codigo = '002'"));
    destino.ConfirmaGrupo();
    AbreStaging();
    // Marking every staging row converted and translating a group checks that the second run
    // rebuilds staging from the sources.
    staging.Executa(QStringLiteral("update ZdCl01 set CONVERTIDO = 'S'"));
    staging.Executa(QStringLiteral("update ZdTb10 set Equivalencia = '001'"));
    staging.Fecha();

    // Cleared so UltimaMensagem and the counts reflect the second run only.
    janela.mensagens.clear();
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);
    // Counts unchanged: twelve and ten rows, not doubled.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva")), 12);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 10);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabGrupoFor")), 2); // only the missing one again
    // The user's edit to code 13 survives, because existing seeded rows are not overwritten.
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabIva where Codigo = '13'")).toString(), QStringLiteral("Mudada"));

    AbreStaging();
    // Staging is rebuilt from the sources: both rows again, both back to 'N', and Equivalencia
    // null once more.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01"), QStringLiteral("CONVERTIDO = 'N'")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdTb10"), QStringLiteral("Equivalencia is null")), 1);
}

// A target that does not open is refused before anything is created: no
// staging database of its name is left behind.
TEST_F(ConverteDbfParaSqlTeste, DestinoInacessivelRecusadoAntesDeTudo)
{
    EscreveRequeridos();
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}});
    // A target name the test server does not hold, so opening the target fails.
    janela.baseDados = QStringLiteral("Outra"); // no such target database
    Executa();
    ASSERT_EQ(janela.mensagens.size(), 1u) << UltimaMensagem().toStdString();
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    // The error names the target database in quotes.
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("\"Outra\""))) << UltimaMensagem().toStdString();
    // No staging file carrying the target's name is left, so the refusal came before staging was
    // created.
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("ZD_Outra.db"))));
    // Empty seeded tables show the target was not written either.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 0);
}

// Without ZdPr03 the final statements could not run: the copy is refused
// before the staging database is dropped or created, naming the file.
TEST_F(ConverteDbfParaSqlTeste, SemZdPr03RecusadoAntesDeTudo)
{
    EscreveRequeridos();
    // Removing ZdPr03 after EscreveRequeridos leaves the other required files, so only its absence
    // explains the refusal.
    QFile::remove(Fonte(QStringLiteral("ZdPr03.dbf")));
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}});
    Escreve(QStringLiteral("ZdFr01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("F1")}});
    Executa();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    const auto &m = janela.mensagens.back();
    EXPECT_EQ(m.icone, JanelaConversor::Icone::Erro);
    EXPECT_TRUE(m.texto.contains(QStringLiteral("ZdPr03.dbf"))) << m.texto.toStdString();
    // The wait cursor is restored even on this early refusal.
    EXPECT_EQ(janela.cursorEspera, 0);
    // The staging file is absent, so nothing was dropped or created before the check.
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(NomeStaging() + QStringLiteral(".db"))));
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva")), 0);
}

// The rows of a file are committed as its copy closes the staging connection:
// a commit refused there ends the command with its error.
TEST_F(ConverteDbfParaSqlTeste, ConfirmacaoRecusadaNaCopiaTerminaComOErro)
{
    EscreveRequeridos();
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}, {QStringLiteral("C2")}});
    // Set up to refuse the commit for ZDCL01's copy; the test expects exactly one refusal.
    FalhaConfirmacao falha({QStringLiteral("ZDCL01")});
    Executa();
    EXPECT_EQ(falha.Recusas(), 1);
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    // The run ends with the error box, and no final message follows it.
    EXPECT_NE(janela.mensagens[0].texto, Fim);
    EXPECT_EQ(janela.cursorEspera, 0);
    AbreStaging();
    // The table exists but is empty, since its rows were never committed.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01")), 0);
}

TEST_F(ConverteDbfParaSqlTeste, FicheiroTruncadoDaErroQueONomeiaEOQueFoiCopiadoFica)
{
    EscreveRequeridos();
    Escreve(QStringLiteral("ZdAa01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("A1")}, {QStringLiteral("A2")}, {QStringLiteral("A3")}});
    Escreve(QStringLiteral("ZdBb01.dbf"), {{"CODI", 'C', 5}, {"NOME", 'C', 30}},
            {{QStringLiteral("B1"), QStringLiteral("x")}, {QStringLiteral("B2"), QStringLiteral("y")}});
    // Cutting 30 bytes off the end leaves ZdBb01.dbf ending inside its records.
    CortaFicheiro(Fonte(QStringLiteral("ZdBb01.dbf")), QFileInfo(Fonte(QStringLiteral("ZdBb01.dbf"))).size() - 30);
    Escreve(QStringLiteral("ZdCc01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("C1")}});
    Executa();

    // The truncated file's error is the only message, so the run stopped there without a final
    // message.
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("ZdBb01.dbf"))) << janela.mensagens[0].texto.toStdString();
    EXPECT_EQ(janela.cursorEspera, 0);
    AbreStaging();
    // ZdAa01 comes before the bad file in the listing and keeps all three rows. ZdCc01 comes after
    // it and was never created, because files are handled in listing order and the run ends at the
    // error.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdAa01")), 3);
    EXPECT_FALSE(ExisteTabela(QStringLiteral("ZDCC01")));
}

// A number past the money range ends the copy with a message that names the
// file, the record, the field and the value as it stands; 9e14, in range, is
// copied, and the rows before the bad one stay.
TEST_F(ConverteDbfParaSqlTeste, ValorForaDoIntervaloNomeiaORegisto)
{
    EscreveRequeridos();
    // The values are raw 20-byte field contents. The third is just above the money type's largest
    // value, 922337203685477.5807.
    Escreve(QStringLiteral("ZdPr05.dbf"), {{"CODI", 'C', 5}, {"PUNI", 'N', 20, 2}},
            {{QStringLiteral("A"), QByteArray("     900000000000000")},
             {QStringLiteral("B"), QByteArray("                1.50")},
             {QStringLiteral("C"), QByteArray("  922337203685477.59")}});
    Executa();

    ASSERT_EQ(janela.mensagens.size(), 1u);
    const QString &texto = janela.mensagens[0].texto;
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    // The message must contain the file, the 1-based record number, the field name and the raw
    // value in quotes.
    for (const char *parte : {"8115\n", "ZdPr05.dbf", "registo 3", "campo PUNI", "\"922337203685477.59\""})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(parte))) << parte << " | " << texto.toStdString();
    AbreStaging();
    // Records A and B stay, and record A proves that 9e14 is within range.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdPr05")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdPr05"), QStringLiteral("PUNI = 900000000000000")), 1);
}

// The staging database gone once the copy has begun: the connection's own
// message, then the error of the first statement that needs it; the command ends.
TEST_F(ConverteDbfParaSqlTeste, LigacaoDeStagingQueFalhaParaACopia)
{
    EscreveRequeridos();
    Escreve(QStringLiteral("ZdAa01.dbf"), {{"CODI", 'C', 5}}, {{QStringLiteral("A1")}});
    // Path of the staging database file the run creates in the server folder.
    const QString ficheiroStaging = QDir(pasta.path()).filePath(NomeStaging() + QStringLiteral(".db"));
    // This runs each time the window processes events. Once the first file (ZdAa01.dbf, index 0)
    // is selected, the staging file is deleted under the open connection.
    janela.aoProcessarEventos = [&] {
        if (janela.ficheiroSeleccionado == 0)
            QFile::remove(ficheiroStaging);
    };
    Executa();
    ASSERT_EQ(janela.mensagens.size(), 2u);
    // The first message is the connection's own failure text, followed by the error of the first
    // statement that needed it.
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
    EXPECT_EQ(janela.mensagens[1].icone, JanelaConversor::Icone::Erro);
    // The second message starts with the closed-connection error code on its own line.
    EXPECT_TRUE(janela.mensagens[1].texto.startsWith(QString::number(ErrosBD::LigacaoFechada) + QLatin1Char('\n')))
        << janela.mensagens[1].texto.toStdString();
    EXPECT_EQ(janela.cursorEspera, 0);
    // The selection never moved past the first file, so the command stopped at once.
    EXPECT_EQ(janela.ficheiroSeleccionado, 0); // no further file
}

// Portuguese text of files without a code-page byte, from DOS and from Windows.
TEST_F(ConverteDbfParaSqlTeste, TextoSemByteDePaginaDeCodigo)
{
    EscreveRequeridos();
    const QStringList nomes = {QStringLiteral("João"), QStringLiteral("Conceição"), QStringLiteral("Açores")};
    // The same three names are encoded once in DOS's CP850 and once in Windows' CP1252. Both files
    // are written without a code-page byte, and each must still be read back as the original text.
    for (const auto &[ficheiro, pagina] : {std::pair{"ZdDos.dbf", "CP850"}, std::pair{"ZdWin.dbf", "CP1252"}}) {
        std::vector<LinhaTeste> linhas;
        for (const QString &n : nomes)
            linhas.push_back({QByteArray(Codifica(n, pagina))});
        Escreve(QString::fromLatin1(ficheiro), {{"NOME", 'C', 20}}, linhas, OpcoesDbf{0, {}});
    }
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);
    AbreStaging();
    for (const char *tabela : {"ZDDOS", "ZDWIN"}) {
        // group_concat over NumRegisto order rebuilds the names in row order for one string
        // comparison.
        EXPECT_EQ(Valor(staging, QStringLiteral("select group_concat(NOME, ',') from (select NOME from %1 order by NumRegisto)")
                                     .arg(QString::fromLatin1(tabela))).toString(),
                  nomes.join(QLatin1Char(','))) << tabela;
    }
}

TEST_F(ConverteDbfParaSqlTeste, BarraAvancaUmaVezPorLinha)
{
    EscreveRequeridos();
    // Five rows, with the row at index 2 marked deleted, leaving four live rows.
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}},
            {{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}, {QStringLiteral("4")}, {QStringLiteral("5")}},
            OpcoesDbf{0x57, {2}});
    // The first run only fills janela.ficheiros, so the file's index is known before the callback
    // is installed.
    Executa();
    const int indice = static_cast<int>(janela.ficheiros.indexOf(QStringLiteral("ZdCl01.dbf")));
    ASSERT_GE(indice, 0);
    using Barra = std::pair<int, int>; // maximum, value
    // Each entry is the bar's maximum and value at one event-processing call while ZdCl01.dbf is
    // selected.
    std::vector<Barra> vistos;
    janela.aoProcessarEventos = [&] {
        if (janela.ficheiroSeleccionado == indice)
            vistos.emplace_back(janela.maximo, janela.valor);
    };
    janela.mensagens.clear();
    Executa();
    ASSERT_EQ(UltimaMensagem(), Fim);
    // One yield on selecting the file (the bar still shows the file before),
    // then one per row not deleted: maximum = 4 rows + 1.
    ASSERT_EQ(vistos.size(), 5u);
    const std::vector<Barra> esperados = {{5, 1}, {5, 2}, {5, 3}, {5, 4}};
    // Skipping the first entry, which still shows the previous file, leaves one step per live row,
    // from 1 to 4 out of 5.
    EXPECT_EQ(std::vector<Barra>(vistos.begin() + 1, vistos.end()), esperados);
}

TEST_F(ConverteDbfParaSqlTeste, ServidorEmBrancoNaoFazNada)
{
    EscreveRequeridos();
    // A server made only of spaces counts as not defined.
    janela.servidor = QStringLiteral("   ");
    Executa();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("Não definiu os Dados de SQL"));
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    // Nothing is created: neither a staging file nor seeded target rows.
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(NomeStaging() + QStringLiteral(".db"))));
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva")), 0);
}

TEST_F(ConverteDbfParaSqlTeste, MasterInacessivelTerminaComAMensagemDaLigacao)
{
    // A SQLite server path that does not exist, so the master connection fails.
    janela.servidor = QStringLiteral("sqlite:") + QDir(pasta.path()).filePath(QStringLiteral("nao-existe"));
    Executa();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    // The message names the server string in parentheses after its fixed prefix.
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (") + janela.servidor + QLatin1Char(')')));
}

// A typed name cannot reach outside the server's folder.
TEST_F(ConverteDbfParaSqlTeste, NomeDeBaseInvalidoDaMensagemClara)
{
    EscreveRequeridos();
    // Names with a parent step, a path separator and a control character are each refused on their
    // own run.
    for (const char *nome : {"../fora", "a/b", "x\ty"}) {
        janela.mensagens.clear();
        janela.baseDados = QString::fromLatin1(nome);
        Executa();
        ASSERT_EQ(janela.mensagens.size(), 1u) << nome;
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
        EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("inválido"))) << janela.mensagens[0].texto.toStdString();
    }
    QDir acima(pasta.path());
    acima.cdUp();
    // No file named by the first case was created in the folder above the server's.
    EXPECT_FALSE(QFile::exists(acima.filePath(QStringLiteral("fora.db"))));
}

} // namespace
