#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "support/JanelaFalsa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FicheiroRelatorioTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        dadosAntes = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(pasta.filePath(QStringLiteral("dados"))));
        DefineJanela(&janela);
    }
    void TearDown() override
    {
        DefineJanela(nullptr);
        if (dadosAntes.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dadosAntes);
    }
    QString Servidor() const { return QStringLiteral("sqlite:") + pasta.path(); }
    QStringList Linhas(const QString &caminho) const
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }

    QTemporaryDir pasta;
    QByteArray dadosAntes;
    JanelaFalsa janela;
};

// Beside the staging database on the embedded engine; in the user's data
// folder for a SQL Server, every character a file name cannot hold made "_",
// so that no field reaches outside that folder.
TEST_F(FicheiroRelatorioTeste, CaminhoDoFicheiro)
{
    const QString dados = pasta.filePath(QStringLiteral("dados/conversor/relatorios/"));
    const struct {
        QString servidor, base, esperado;
    } casos[] = {
        {Servidor(), QStringLiteral("Orvan01"), pasta.filePath(QStringLiteral("ZD_Orvan01-relatorio.txt"))},
        {QStringLiteral("  SQLite:") + pasta.path() + QStringLiteral(" "), QStringLiteral(" Orvan01 "),
         pasta.filePath(QStringLiteral("ZD_Orvan01-relatorio.txt"))},
        {QStringLiteral("SRV01\\SQLEXPRESS,1433"), QStringLiteral("Orvan01"), dados + QStringLiteral("SRV01_SQLEXPRESS,1433_ZD_Orvan01-relatorio.txt")},
        {QStringLiteral("srv"), QStringLiteral("../../etc/passwd"), dados + QStringLiteral("srv_ZD_.._.._etc_passwd-relatorio.txt")},
        {QStringLiteral("a/b:c*d?e\"f<g>h|i\tj"), QStringLiteral("x"), dados + QStringLiteral("a_b_c_d_e_f_g_h_i_j_ZD_x-relatorio.txt")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CaminhoFicheiroRelatorio(c.servidor, c.base), c.esperado) << c.servidor.toStdString();
}

// Each line reaches the file as it is written (the file is read while the
// command still holds it), oldest first, under the command's heading; the
// next command adds its part after a blank line.
TEST_F(FicheiroRelatorioTeste, LinhasPorOrdemDebaixoDoCabecalho)
{
    const QString caminho = CaminhoFicheiroRelatorio(Servidor(), QStringLiteral("Orvan01"));
    {
        FicheiroRelatorio f(Servidor(), QStringLiteral("Orvan01"), QStringLiteral("Comando A"), {QStringLiteral("detalhe")});
        EscreveRelatorio(QStringLiteral("primeira"));
        EscreveRelatorio(QStringLiteral("segunda ç"));
        const QStringList linhas = Linhas(caminho);
        ASSERT_EQ(linhas.size(), 5);
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("==== "))) << linhas[0].toStdString();
        EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" - Comando A ===="))) << linhas[0].toStdString();
        EXPECT_EQ(linhas.mid(1), (QStringList{QStringLiteral("detalhe"), QStringLiteral("primeira"), QStringLiteral("segunda ç"), QString()}));
    }
    // Without a command keeping the file, the line goes to the box alone.
    EscreveRelatorio(QStringLiteral("fora"));
    {
        FicheiroRelatorio f(Servidor(), QStringLiteral("Orvan01"), QStringLiteral("Comando B"));
        EscreveRelatorio(QStringLiteral("terceira"));
    }
    const QStringList linhas = Linhas(caminho);
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas[4], QString());
    EXPECT_TRUE(linhas[5].endsWith(QStringLiteral(" - Comando B ===="))) << linhas[5].toStdString();
    EXPECT_EQ(linhas.mid(6), (QStringList{QStringLiteral("terceira"), QString()}));
    EXPECT_EQ(janela.LinhasRelatorio(), (QStringList{QStringLiteral("terceira"), QStringLiteral("fora"), QStringLiteral("segunda ç"),
                                                     QStringLiteral("primeira")}));
}

// A file that cannot be opened, or that refuses its writes (a full disk), is
// said once in the box; the command goes on and every line stays in the box.
TEST_F(FicheiroRelatorioTeste, FicheiroQueNaoSeEscreveDizSeUmaVez)
{
    const QString caminho = CaminhoFicheiroRelatorio(Servidor(), QStringLiteral("Orvan01"));
    const struct {
        const char *nome;
        bool (*prepara)(const QString &);
    } casos[] = {
        {"a folder where the file goes", [](const QString &c) { return QDir().mkpath(c); }},
        {"a full disk", [](const QString &c) { return QFile::exists(QStringLiteral("/dev/full")) && QFile::link(QStringLiteral("/dev/full"), c); }},
    };
    for (const auto &c : casos) {
        QDir(caminho).removeRecursively();
        QFile::remove(caminho);
        janela.relatorio.clear();
        if (!c.prepara(caminho)) {
            ADD_FAILURE() << c.nome << ": cannot be set up here";
            continue;
        }
        {
            FicheiroRelatorio f(Servidor(), QStringLiteral("Orvan01"), QStringLiteral("Comando"));
            EscreveRelatorio(QStringLiteral("A"));
            EscreveRelatorio(QStringLiteral("B"));
        }
        const QStringList linhas = janela.LinhasRelatorio();
        EXPECT_EQ(linhas.filter(QStringLiteral("Aviso: não foi possível escrever o relatório no ficheiro \"") + caminho).size(), 1)
            << c.nome << ": " << linhas.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(linhas.size(), 3) << c.nome;
        EXPECT_EQ(linhas.first(), QStringLiteral("B")) << c.nome;
        EXPECT_TRUE(linhas.contains(QStringLiteral("A"))) << c.nome;
    }
}

} // namespace
