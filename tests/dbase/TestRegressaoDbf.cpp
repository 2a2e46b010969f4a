/*
 * Runs every .dbf file of the regression folder through two paths: the reader (FicheiroDbf plus
 * LeTudoDbf) and the staging copy (CopiaFicheiroDbfParaSql into table ZDREG). Any refusal must
 * name the file it read. A copy that succeeds must leave as many staging rows as the reader
 * returned. Files listed in Esperados must be present in the folder, and must match their expected
 * refusal substrings or rows exactly.
 */
#include "app/ConverteDbfParaSql.h"
#include "db/ErroBD.h"
#include "dbase/FicheiroDbf.h"
#include "support/LeituraDbf.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace {

// The small dBase files of regressao/: each once showed a fault of the reader
// or of the staging copy (hand-made, or found by scripts/fuzz). Every file of
// the folder is read and copied; those below also give what they must.
struct Esperado {
    const char *erroLeitura;                     // in the reader's refusal; nullptr: read
    std::vector<std::vector<const char *>> linhas; // when read, each row as text
    const char *erroCopia;                       // in the copy's refusal; nullptr: copied
};

const std::map<QString, Esperado> &Esperados()
{
    // Built once, on the first call. Keys are compared exactly against the folder listing.
    static const std::map<QString, Esperado> e = {
        {QStringLiteral("cp932-texto.dbf"), {nullptr, {{"1", "日本語のテキスト"}}, nullptr}},
        {QStringLiteral("cp949-a2e8.dbf"), {nullptr, {{"\xEF\xBF\xBD", "XYZ"}}, nullptr}},
        {QStringLiteral("registo-curto.dbf"), {nullptr, {{"1", "Um"}, {"2", "Dois"}}, nullptr}},
        {QStringLiteral("expoente.dbf"), {nullptr, {{"139.4505", "-0.0015"}, {"0.0001", "12000"}}, nullptr}},
        {QStringLiteral("campos-repetidos.dbf"), {nullptr, {{"1", "2"}}, "repete o nome do campo 1"}},
        {QStringLiteral("campo-controlo.dbf"), {nullptr, {{"1"}}, "caracteres de controlo"}},
        {QStringLiteral("dbase7.dbf"), {"dBase 7", {}, "dBase 7"}},
        // found by scripts/fuzz: a CP950 file whose field has neither name nor size
        {QStringLiteral("cp950-achado-fuzz.dbf"), {"o campo 1, sem nome, tem tamanho 0", {}, "o campo 1, sem nome, tem tamanho 0"}},
    };
    return e;
}

class RegressaoDbf : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        ASSERT_TRUE(fontes.isValid());
        // Copia puts each file into fontes and passes only a bare name, so this sets
        // janela.caminho to that same directory.
        janela.caminho = fontes.path();
    }

    // The reader's rows, or its refusal.
    static std::optional<QString> Le(const QString &caminho, std::vector<QStringList> &linhas)
    {
        try {
            FicheiroDbf f;
            f.Abre(caminho);
            // The count is taken before the rows are read so the two can be compared. A mismatch
            // fails the test, but the read still counts as a success.
            const int contados = f.ContaRegistos();
            linhas = LeTudoDbf(f);
            EXPECT_EQ(static_cast<int>(linhas.size()), contados);
            return std::nullopt;
        } catch (const ErroBD &e) {
            return e.Descricao();
        }
    }

    // The staging copy of the file under the name ZDREG.DBF: its refusal, or nothing.
    std::optional<QString> Copia(const QString &caminho)
    {
        // The drop is committed before each copy so that a ZDREG table left by the previous file
        // cannot clash with the new copy or add to its row count.
        staging.Executa(QStringLiteral("drop table if exists ZDREG"));
        staging.ConfirmaGrupo();
        const QString copia = QDir(fontes.path()).filePath(QStringLiteral("ZDREG.DBF"));
        // QFile::copy refuses to overwrite an existing file, so the previous file's copy is
        // removed first.
        QFile::remove(copia);
        EXPECT_TRUE(QFile::copy(caminho, copia));
        try {
            QString nome = QStringLiteral("ZDREG.DBF");
            CopiaFicheiroDbfParaSql(nome);
            return std::nullopt;
        } catch (const ErroBD &e) {
            return e.Descricao();
        }
    }

    QTemporaryDir fontes;
};

TEST_F(RegressaoDbf, FicheirosQueJaMostraramFalhas)
{
    QDir pasta(QStringLiteral(CONVERSOR_PASTA_REGRESSAO));
    const QStringList ficheiros = pasta.entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
    // Each listed file must exist, so a renamed or deleted file cannot silently drop its
    // expectations.
    for (const auto &[nome, e] : Esperados())
        EXPECT_TRUE(ficheiros.contains(nome)) << nome.toStdString();

    for (const QString &nome : ficheiros) {
        SCOPED_TRACE(nome.toStdString());
        const auto it = Esperados().find(nome);
        // Files with no entry are still read and copied; only the generic checks apply to them
        // (the refusal names the file, and the row count matches).
        const Esperado *e = it == Esperados().end() ? nullptr : &it->second;

        std::vector<QStringList> linhas;
        const auto erroLeitura = Le(pasta.filePath(nome), linhas);
        if (erroLeitura) {
            EXPECT_TRUE(erroLeitura->contains(nome)) << erroLeitura->toStdString();
        }
        if (e) {
            // For example, dbase7.dbf expects "dBase 7": the read must throw, and its message must
            // contain that text. On a refused read, linhas stays empty.
            EXPECT_EQ(erroLeitura.has_value(), e->erroLeitura != nullptr) << erroLeitura.value_or(QString()).toStdString();
            if (erroLeitura && e->erroLeitura) {
                EXPECT_TRUE(erroLeitura->contains(QString::fromUtf8(e->erroLeitura))) << erroLeitura->toStdString();
            }
            if (!erroLeitura) {
                std::vector<QStringList> esperadas;
                for (const auto &l : e->linhas) {
                    QStringList linha;
                    for (const char *v : l)
                        linha << QString::fromUtf8(v);
                    esperadas.push_back(linha);
                }
                // Rows are compared whole and in order, each value as decoded text.
                EXPECT_EQ(linhas, esperadas);
            }
        }

        const auto erroCopia = Copia(pasta.filePath(nome));
        if (erroCopia) {
            // The copy runs on ZDREG.DBF, so its refusal names that file, not the original.
            EXPECT_TRUE(erroCopia->contains(QStringLiteral("ZDREG.DBF"))) << erroCopia->toStdString();
        } else {
            // After a refused read linhas is empty, so a copy that succeeds must then leave ZDREG
            // with zero rows.
            EXPECT_EQ(Conta(staging, QStringLiteral("ZDREG")), static_cast<int>(linhas.size()));
        }
        if (e) {
            EXPECT_EQ(erroCopia.has_value(), e->erroCopia != nullptr) << erroCopia.value_or(QString()).toStdString();
            if (erroCopia && e->erroCopia) {
                EXPECT_TRUE(erroCopia->contains(QString::fromUtf8(e->erroCopia))) << erroCopia->toStdString();
            }
        }
    }
}

} // namespace
