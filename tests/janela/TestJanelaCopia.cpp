// "Converter de DBF para SQL" through the real window: a folder or a target
// database that the copy cannot use is refused before the staging database
// is dropped or created, and a long embedded server path is taken whole.
#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/Esquema.h"
#include "db/Registos.h"
#include "support/EscritorDbf.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString Fim = QStringLiteral("Fim de Conversão de DBF para SQL");

// The files a copy needs, and a client file, as small as they come.
void EscreveFicheiros(const QString &pasta, const QStringList &nomes)
{
    ASSERT_TRUE(QDir().mkpath(pasta));
    for (const QString &nome : nomes) {
        const QString caminho = QDir(pasta).filePath(nome);
        if (nome.startsWith(QLatin1String("ZdPr03")))
            EscreveDbf(caminho, {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}},
                       {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}});
        else
            EscreveDbf(caminho, {{"CODI", 'C', 5}}, {{QStringLiteral("1")}, {QStringLiteral("2")}});
    }
}

const QStringList Todos = {QStringLiteral("ZdTb10.dbf"), QStringLiteral("ZdTb11.dbf"), QStringLiteral("ZdPr03.dbf"),
                           QStringLiteral("ZdCl01.dbf")};

class JanelaCopia : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        ASSERT_TRUE(fontes.isValid());
        ASSERT_TRUE(outras.isValid());
        EscreveFicheiros(fontes.path(), Todos);
        j = AbreJanela(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
        j->tabPagina->setCurrentIndex(1);

        // An earlier copy, one of whose rows has been converted since.
        j->txtCaminho->setPlainText(fontes.path());
        ASSERT_EQ(Copia(), Fim);
        CriaStaging();
        staging.Executa(QStringLiteral("update ZDCL01 set CONVERTIDO='S' where NumRegisto=1"));
        staging.Fecha();
    }
    void TearDown() override
    {
        j.reset();
        ServidorTeste::TearDown();
    }

    // The last message of one click on the button.
    QString Copia()
    {
        j->mensagens.clear();
        QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
        return j->mensagens.empty() ? QString() : j->mensagens.back().texto;
    }
    // The staging tables, each with its rows and its rows marked converted.
    QStringList Staging()
    {
        CriaStaging();
        QStringList r;
        Registos t;
        t.Abre(staging, QStringLiteral("select name from sqlite_master where type='table' and name like 'ZD%' order by name"));
        for (; !t.Fim(); t.MoveSeguinte()) {
            const QString tabela = t.Valor(0).toString();
            r << QStringLiteral("%1 %2 %3").arg(tabela).arg(Conta(staging, tabela)).arg(Conta(staging, tabela, QStringLiteral("CONVERTIDO='S'")));
        }
        t.Fecha();
        staging.Fecha();
        return r;
    }
    // One click refused: one error box naming the reason, its words on top
    // of the report's box too, and the staging database and the server
    // folder's databases as they were.
    void EsperaRecusa(const QString &motivo, const QStringList &antes, const QStringList &bases)
    {
        const QString mensagem = Copia();
        ASSERT_EQ(j->mensagens.size(), 1u);
        EXPECT_EQ(j->mensagens[0].icone, JanelaConversor::Icone::Erro);
        EXPECT_TRUE(mensagem.contains(motivo)) << mensagem.toStdString();
        EXPECT_EQ(j->txtRelatorio->toPlainText().section(QLatin1Char('\n'), 0, 0).toStdString(),
                  (QStringLiteral("Execução Terminada com Erro-> ") + NumaLinha(mensagem)).toStdString());
        EXPECT_EQ(Staging(), antes);
        EXPECT_EQ(BasesDe(pasta.path()), bases);
    }
    // The databases of a server folder.
    static QStringList BasesDe(const QString &pasta) { return QDir(pasta).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name); }

    QTemporaryDir fontes;
    QTemporaryDir outras;
    JanelaAberta<JanelaTeste> j;
};

// Each folder the copy cannot use: refused with a message naming what is
// missing, the staging database as it was (its converted marks included).
TEST_F(JanelaCopia, PastaSemOQueACopiaPrecisaRecusada)
{
    const QString vazia = outras.filePath(QStringLiteral("vazia"));
    ASSERT_TRUE(QDir().mkpath(vazia));
    EscreveFicheiros(outras.filePath(QStringLiteral("outros")), {QStringLiteral("OUTRO.dbf")});
    EscreveFicheiros(outras.filePath(QStringLiteral("semPr03")),
                     {QStringLiteral("ZdTb10.dbf"), QStringLiteral("ZdTb11.dbf"), QStringLiteral("ZdCl01.dbf")});
    EscreveFicheiros(outras.filePath(QStringLiteral("semTb")), {QStringLiteral("zdpr03.DBF"), QStringLiteral("ZdCl01.dbf")});
    struct Caso {
        const char *nome;
        QString pasta;
        QString motivo;
    };
    const Caso casos[] = {
        {"empty field", QString(), QStringLiteral("Não definiu o Directório dos Ficheiros DBF.")},
        {"blanks only", QStringLiteral("  \n"), QStringLiteral("Não definiu o Directório dos Ficheiros DBF.")},
        {"missing folder", outras.filePath(QStringLiteral("nao-existe")), QStringLiteral("não existe")},
        {"a file", QDir(fontes.path()).filePath(QStringLiteral("ZdCl01.dbf")), QStringLiteral("não é um directório")},
        {"empty folder", vazia, QStringLiteral("não tem ficheiros ZD*.dbf")},
        {"no ZD files", outras.filePath(QStringLiteral("outros")), QStringLiteral("não tem ficheiros ZD*.dbf")},
        {"no ZdPr03", outras.filePath(QStringLiteral("semPr03")), QStringLiteral("Falta um ficheiro obrigatório no Directório dos Ficheiros DBF")},
        {"no ZdTb10 nor ZdTb11", outras.filePath(QStringLiteral("semTb")), QStringLiteral("Faltam ficheiros obrigatórios no Directório dos Ficheiros DBF")},
        {"no ZdTb10 nor ZdTb11, named", outras.filePath(QStringLiteral("semTb")), QStringLiteral(": ZdTb10.dbf e ZdTb11.dbf.")},
    };
    const QStringList antes = Staging();
    ASSERT_TRUE(antes.contains(QStringLiteral("ZDCL01 2 1"))) << antes.join(QLatin1Char(',')).toStdString();
    const QStringList bases = BasesDe(pasta.path());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->txtCaminho->setPlainText(c.pasta);
        EsperaRecusa(c.motivo, antes, bases);
    }
}

// Return typed at the end of the two-line folder box, or blanks around the
// path, are not part of it: the folder's files are listed and copied.
TEST_F(JanelaCopia, QuebraDeLinhaEBrancosNaoFazemParteDaPasta)
{
    struct Caso {
        const char *nome;
        std::function<void(QPlainTextEdit *)> escreve;
    };
    const Caso casos[] = {
        {"Return typed at the end",
         [this](QPlainTextEdit *c) {
             c->clear();
             QTest::keyClicks(c, fontes.path());
             QTest::keyClick(c, Qt::Key_Return);
         }},
        {"blanks around", [this](QPlainTextEdit *c) { c->setPlainText(QStringLiteral("  ") + fontes.path() + QStringLiteral(" \n ")); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.escreve(j->txtCaminho);
        ASSERT_NE(j->txtCaminho->toPlainText(), fontes.path());
        EXPECT_EQ(j->Ficheiros().join(QLatin1Char(' ')).toStdString(), "ZdCl01.dbf ZdPr03.dbf ZdTb10.dbf ZdTb11.dbf");
        EXPECT_EQ(Copia(), Fim);
        // A copy afresh: no row marked converted.
        EXPECT_TRUE(Staging().contains(QStringLiteral("ZDCL01 2 0")));
    }
}

// A target that does not open is refused before the staging database is
// created: the message names the database, and no ZD_ file is left beside it.
TEST_F(JanelaCopia, DestinoQueNaoAbreRecusado)
{
    const QString sub = QDir(pasta.path()).filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(QDir(sub).filePath(QStringLiteral("sub2"))));
    struct Caso {
        const char *nome;
        QString servidor, base, motivo;
    };
    const Caso casos[] = {
        {"empty name", Servidor(), QString(), QStringLiteral("Não definiu a Base de Dados de destino.")},
        {"blank name", Servidor(), QStringLiteral("  "), QStringLiteral("Não definiu a Base de Dados de destino.")},
        {"absent", Servidor(), QStringLiteral("Orvan02"), QStringLiteral("\"Orvan02\"")},
        {"apostrophe", Servidor(), QStringLiteral("Orvan'01"), QStringLiteral("\"Orvan'01\"")},
        {"brackets", Servidor(), QStringLiteral("[Orvan01]"), QStringLiteral("\"[Orvan01]\"")},
        {"server folder ending in ..", QStringLiteral("sqlite:") + QDir(sub).filePath(QStringLiteral("sub2/..")),
         NomeDestino(), QStringLiteral("\"Orvan01\"")},
    };
    const QStringList antes = Staging();
    const QStringList bases = BasesDe(pasta.path());
    const int iva = Conta(destino, QStringLiteral("TabIva"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->txtDestinoServidor->setText(c.servidor);
        j->txtDestinoBD->setText(c.base);
        EsperaRecusa(c.motivo, antes, bases);
        EXPECT_EQ(BasesDe(sub), QStringList());
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("TabIva")), iva);
}

// The README's road: "sqlite:" and the full path of a server folder, typed
// into "Servidor SQL", however long the path.
TEST_F(JanelaCopia, ServidorComCaminhoLongo)
{
    const QString longa = QDir(outras.path())
                              .filePath(QStringLiteral("conversoes de clientes/empresa com um nome bem comprido/servidor"));
    ASSERT_TRUE(QDir().mkpath(longa));
    const QString servidor = QStringLiteral("sqlite:") + longa;
    ASSERT_GT(servidor.size(), 50);
    {
        Ligacao master, alvo;
        master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(NomeDestino());
        alvo.Abre(servidor, NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
        CriaTabelasEsquema(alvo);
    }
    // The field holds "sqlite:" and a folder as long as the system allows one.
    const QString maisLonga = QStringLiteral("sqlite:/") + QString(4095, QLatin1Char('p'));
    j->txtDestinoServidor->setText(maisLonga);
    EXPECT_EQ(j->txtDestinoServidor->text(), maisLonga);
    j->txtDestinoServidor->clear();
    QTest::keyClicks(j->txtDestinoServidor, servidor);
    EXPECT_EQ(j->txtDestinoServidor->text(), servidor);
    EXPECT_EQ(Copia(), Fim);
    EXPECT_EQ(BasesDe(longa), (QStringList{QStringLiteral("Orvan01.db"), QStringLiteral("ZD_Orvan01.db")}));
    Ligacao alvo;
    alvo.Abre(servidor, NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(alvo, QStringLiteral("TabIva")), 12);
}

} // namespace
