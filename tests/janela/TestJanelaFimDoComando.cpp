// The real window when a command ends, waits or is closed: the bar at the
// end message, the error that ends a command in the report, the rows a new
// staging copy refuses in the one message at the run's end, the status line
// while a database is locked, closing while a command runs, and Enter on a
// button.
#include "AplicacaoTeste.h"

#include "common/GuardaComando.h"
#include "common/Janela.h"
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "exactlyonce/CopiaStaging.h"
#include "support/EscritorDbf.h"
#include "support/ServidorTeste.h"
#include "support/StagingCaixaBancos.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Icone = JanelaConversor::Icone;

const QString FimCopia = QStringLiteral("Fim de Conversão de DBF para SQL");
const QString FimConversao = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");
const QString InicioErroFinal = QStringLiteral("Execução Terminada com Erro-> ");

// The rows of the table list the tests run.
constexpr int LinhaVendedores = 2;
constexpr int LinhaBancos = 17;
constexpr int LinhaCaixa = 18;

// The real window whose message boxes are the program's own, each answered
// by the test as soon as it stands on the screen; what the screen showed
// meanwhile is kept: the bar under each box, and in order the boxes and each
// status line the command's yields painted.
class JanelaVista : public JanelaTeste {
public:
    struct Caixa {
        QString texto;
        Icone icone;
        int valor, maximo; // the bar as it stood under the box
    };
    std::vector<Caixa> caixas;
    QStringList vistos; // "estado: <label>" and "caixa: <text>", in order
    std::function<void()> aoCeder; // what the user does at a yield of the command

    void ProcessaEventos() override
    {
        if (aoCeder)
            aoCeder();
        FrmConversor::ProcessaEventos();
        const QString estado = lblStatus->text();
        if (vistos.isEmpty() || vistos.last() != QStringLiteral("estado: ") + estado)
            vistos << QStringLiteral("estado: ") + estado;
    }

protected:
    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override
    {
        JanelaTeste::MostraMensagem(texto, icone, titulo);
        vistos << QStringLiteral("caixa: ") + texto;
        auto *espera = new QTimer(this);
        espera->setInterval(1);
        connect(espera, &QTimer::timeout, this, [this, espera, texto, icone] {
            auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!caixa)
                return;
            caixas.push_back({texto, icone, prgBarra->value(), prgBarra->maximum()});
            espera->deleteLater();
            caixa->button(QMessageBox::Ok)->click();
        });
        espera->start();
        FrmConversor::MostraMensagem(texto, icone, titulo);
    }
};

class FimDoComando : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        ASSERT_TRUE(fontes.isValid());
        j = AbreJanela<JanelaVista>(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
    }
    void TearDown() override
    {
        j.reset();
        ServidorTeste::TearDown();
    }

    // The source files a copy needs, small, and the others given.
    void EscreveFontes(const std::vector<std::pair<QString, int>> &outros = {})
    {
        auto escreve = [this](const QString &nome, int linhas) {
            std::vector<LinhaTeste> l;
            for (int i = 1; i <= linhas; ++i)
                l.push_back({QString::number(i)});
            EscreveDbf(QDir(fontes.path()).filePath(nome), {{"CODI", 'C', 10}}, l);
        };
        EscreveDbf(QDir(fontes.path()).filePath(QStringLiteral("ZdPr03.dbf")),
                   {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}},
                   {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}});
        escreve(QStringLiteral("ZdTb10.dbf"), 2);
        escreve(QStringLiteral("ZdTb11.dbf"), 2);
        for (const auto &[nome, linhas] : outros)
            escreve(nome, linhas);
    }

    // "Converter de DBF para SQL" clicked on "Passo 2".
    void Copia()
    {
        j->tabPagina->setCurrentIndex(1);
        j->txtCaminho->setPlainText(fontes.path());
        QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
    }

    // The sellers' source file with that many rows.
    void Vendedores(int linhas)
    {
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZdVd01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                         "  Nome varchar(40)\n"));
        for (int i = 1; i <= linhas; ++i)
            Insere(staging, QStringLiteral("ZdVd01"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Nome")},
                   {QStringLiteral("N"), QStringLiteral("0%1").arg(i), QStringLiteral("Vendedor %1").arg(i)});
    }

    // "Converter Tabelas Seleccionadas" clicked on "Passo 3" with those rows
    // alone ticked, the question answered Yes.
    void Converte(std::initializer_list<int> linhas)
    {
        j->tabPagina->setCurrentIndex(2);
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            j->lvwTabelas->topLevelItem(i)->setCheckState(
                0, std::find(linhas.begin(), linhas.end(), i) != linhas.end() ? Qt::Checked : Qt::Unchecked);
        j->respostas = {true};
        QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
    }
    void Converte(int linha) { Converte({linha}); }

    QString UltimaMensagem() const { return j->mensagens.empty() ? QString() : j->mensagens.back().texto; }

    // The lines of the report's file that tell an error ended a command.
    QStringList ErrosFinaisNoFicheiro() const { return LinhasFicheiroRelatorio().filter(QRegularExpression(QStringLiteral("^") + InicioErroFinal)); }

    QTemporaryDir fontes;
    JanelaAberta<JanelaVista> j;
};

// While a command's end message is shown the bar stands full, whatever one
// short of its maximum the command left it at; under the error that ends a
// command too.
TEST_F(FimDoComando, BarraCheiaNaMensagemDoFim)
{
    struct Caso {
        const char *nome;
        std::function<void()> executa;
        QString fim; // empty: the error box that ends the command
    };
    const Caso casos[] = {
        {"the staging copy", [this] {
             EscreveFontes({{QStringLiteral("ZdXx01.dbf"), 4}});
             Copia();
         }, FimCopia},
        {"a row of the table list", [this] {
             Vendedores(3);
             Converte(LinhaVendedores);
         }, FimConversao},
        {"a row ended by an error", [this] {
             // A seller more to write, whose commit fails.
             Insere(staging, QStringLiteral("ZdVd01"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Nome")},
                    {QStringLiteral("N"), QStringLiteral("09"), QStringLiteral("Vendedor 9")});
             staging.Fecha();
             Ligacao::SimulaQueda(1);
             Converte(LinhaVendedores);
             Ligacao::FimDaQueda();
         }, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->caixas.clear();
        c.executa();
        ASSERT_FALSE(j->caixas.empty());
        const JanelaVista::Caixa &fim = j->caixas.back();
        if (c.fim.isEmpty())
            ASSERT_EQ(fim.icone, Icone::Erro) << fim.texto.toStdString();
        else
            ASSERT_EQ(fim.texto, c.fim);
        EXPECT_GT(fim.maximo, 1);
        EXPECT_EQ(fim.valor, fim.maximo);
    }
}

// An error that ends a command is the report's last line, in the box and in
// the file, naming where the command was (the list row as the list shows it,
// the file it copied) with the error's number and text, the staging row among
// it when a row ended the command. The copy comes first: it makes the
// staging database anew.
TEST_F(FimDoComando, ErroQueTerminaOComandoFicaNoRelatorio)
{
    struct Caso {
        const char *nome;
        std::function<void()> executa;
        QStringList partes; // of the line, in order; the first begins it
    };
    int nulo = 0;
    const Caso casos[] = {
        {"the copy, a damaged file", [this] {
             EscreveFontes({{QStringLiteral("ZdAa01.dbf"), 2}, {QStringLiteral("ZdBb01.dbf"), 3}});
             const QString bb = QDir(fontes.path()).filePath(QStringLiteral("ZdBb01.dbf"));
             CortaFicheiro(bb, QFileInfo(bb).size() - 15);
             Copia();
         }, {InicioErroFinal + QStringLiteral("ZdBb01.dbf -> Erro "), QStringLiteral("ZdBb01.dbf\": o cabeçalho indica 3 registos")}},
        {"a row ended by a bad date", [this] {
             // A staging database of its own: the damaged copy above left its copy unfinished.
             {
                 Ligacao master;
                 master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
                 master.EliminaBaseDados(NomeStaging());
             }
             CriaStaging();
             CriaZdCx03(staging);
             Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
             InsereTipoCaixaBanco(destino, QStringLiteral("XRC"), QStringLiteral("X1RCD"), QStringLiteral("NA"), QStringLiteral("R+"));
             InsereMovimentoCaixa(staging, MovimentoCaixa());
             MovimentoCaixa ma;
             ma.num1 = QStringLiteral("2");
             ma.data = QStringLiteral("31/02/2005");
             InsereMovimentoCaixa(staging, ma);
             staging.Fecha();
             Converte(LinhaCaixa);
         }, {InicioErroFinal + QStringLiteral("Movimentos de Caixa -> Erro 13: Data inválida \"31/02/2005\" na tabela ZdCx03, NumRegisto 2")}},
        {"a row ended by a failed commit", [this] {
             Vendedores(2);
             // The date mended and the row it ended run to its end: unfinished, it would hold this one back.
             staging.Executa(QStringLiteral("update ZdCx03 set Data='28/02/2005' where Data='31/02/2005'"));
             staging.Fecha();
             Converte(LinhaCaixa);
             Ligacao::SimulaQueda(1);
             Converte(LinhaVendedores);
             Ligacao::FimDaQueda();
         }, {InicioErroFinal + QStringLiteral("Tabela de Vendedores -> Erro ") + QString::number(ErrosBD::Generico)
                 + QStringLiteral(": Falha simulada")}},
        {"\"3ª Execução\" ended by a Null", [this, &nulo] {
             Insere(destino, QStringLiteral("MovProduto"),
                    {QStringLiteral("Codigo"), QStringLiteral("Data"), QStringLiteral("AfectaStk"), QStringLiteral("QuantNormal"),
                     QStringLiteral("Preco"), QStringLiteral("ValorIliq"), QStringLiteral("TotalDesconto"), QStringLiteral("ValDespesa")},
                    {QStringLiteral("A"), QStringLiteral("2014-01-02"), QStringLiteral("E+"), 1, 5, QVariant(), 0, 0});
             nulo = Valor(destino, QStringLiteral("select max(NumRegisto) from MovProduto")).toInt();
             j->tabPagina->setCurrentIndex(4);
             QTest::mouseClick(j->cmdCalculaPrecos, Qt::LeftButton);
         }, {InicioErroFinal + QStringLiteral("Passo 5, 3ª Execução -> Erro 94: Utilização inválida de Nulo Linha de MovProduto com NumRegisto ")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->mensagens.clear();
        const QStringList antes = ErrosFinaisNoFicheiro();
        c.executa();
        ASSERT_FALSE(j->mensagens.empty());
        EXPECT_EQ(j->mensagens.back().icone, Icone::Erro) << UltimaMensagem().toStdString();

        const QStringList depois = ErrosFinaisNoFicheiro();
        ASSERT_EQ(depois.size(), antes.size() + 1) << LinhasFicheiroRelatorio().join(QLatin1Char('\n')).toStdString();
        const QString linha = depois.last();
        EXPECT_EQ(j->Relatorio().section(QStringLiteral("\r\n"), 0, 0), linha);
        EXPECT_TRUE(linha.startsWith(c.partes.first())) << linha.toStdString();
        for (const QString &p : c.partes)
            EXPECT_TRUE(linha.contains(p)) << p.toStdString() << " | " << linha.toStdString();
        EXPECT_FALSE(linha.contains(QLatin1Char('\n')));
    }
    EXPECT_TRUE(ErrosFinaisNoFicheiro().last().endsWith(QStringLiteral("NumRegisto %1 (ValorIliq)").arg(nulo)));
}

// Rows a new staging copy refuses say so once, at the run's end, each named
// as the list shows it; the report holds one line per row.
TEST_F(FimDoComando, NovaCopiaRecusadaNumaSoMensagem)
{
    CriaStaging();
    CriaZdBc03(staging);
    CriaZdBc04(staging);
    CriaZdCx03(staging);
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")},
           {QStringLiteral("01"), QStringLiteral("0001")});
    InsereTipoCaixaBanco(destino, QStringLiteral("BDP"), QStringLiteral("BDPD"), QStringLiteral("D+"), QStringLiteral("NA"));
    InsereTipoCaixaBanco(destino, QStringLiteral("XRC"), QStringLiteral("X1RCD"), QStringLiteral("NA"), QStringLiteral("R+"));
    InsereMovimentoBanco(staging, MovimentoBanco());
    InsereMovimentoCaixa(staging, MovimentoCaixa());
    Converte({LinhaBancos, LinhaCaixa});
    ASSERT_EQ(UltimaMensagem(), FimConversao);
    ASSERT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos"), QStringLiteral("Seccao in ('MOVBANCO','MOVCAIXA')")), 2);
    // "Passo 2" again, as far as the rows can tell: a new copy, whole.
    RegistaNovaCopia(staging);
    MarcaCopiaCompleta(staging);
    staging.Fecha();

    j->caixas.clear();
    Converte({LinhaBancos, LinhaCaixa});

    ASSERT_EQ(j->caixas.size(), 1u);
    const QString fim = j->caixas.front().texto;
    // Both refused: it does not open as a run that converted them.
    EXPECT_FALSE(fim.startsWith(FimConversao)) << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("Linhas não convertidas:\n"))) << fim.toStdString();
    for (const char *linha : {"Movimentos de Bancos e Pré-Datados", "Movimentos de Caixa"}) {
        EXPECT_TRUE(fim.contains(QString::fromUtf8(linha))) << linha << " | " << fim.toStdString();
        EXPECT_EQ(j->Relatorio().split(QStringLiteral("\r\n")).filter(QStringLiteral("Não Convertido-> ") + QString::fromUtf8(linha)).size(), 1)
            << linha;
    }
    EXPECT_FALSE(fim.contains(QStringLiteral("MOVCAIXA")));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCaixa")), 1);
}

// A statement that waits for a database another connection holds locked: the
// status line says so, naming the database and its file, while the window
// paints; the wait ends with the error, as it did, or goes on when the lock
// is let go, and the status line is given back to the command.
TEST_F(FimDoComando, EsperaPorBaseBloqueadaNaLinhaDeEstado)
{
    struct Caso {
        const char *nome;
        int limite;   // ms the statement waits at most
        bool liberta; // the other connection lets go once the wait is on the screen
    };
    const Caso casos[] = {
        {"never let go", 1200, false},
        {"let go meanwhile", 10000, true},
    };
    const QString aguarda = QStringLiteral("A aguardar a base de dados \"%1\" (ficheiro \"%2\"), bloqueada por outra ligação")
                                .arg(NomeDestino(), QDir::toNativeSeparators(QDir(pasta.path()).filePath(NomeDestino() + QStringLiteral(".db"))));
    Vendedores(1);
    staging.Fecha();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        struct Limite {
            int antes;
            ~Limite() { DefineLimiteEsperaBloqueio(antes); }
        } limite{DefineLimiteEsperaBloqueio(c.limite)};
        Ligacao outra;
        outra.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
        outra.IniciaTransaccao();
        outra.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao) values ('1000', 'Lisboa')"));
        j->aoCeder = [&] {
            if (c.liberta && outra.EmTransaccao() && !j->vistos.isEmpty() && j->vistos.last().contains(aguarda))
                outra.ConfirmaTransaccao();
        };
        j->vistos.clear();
        j->mensagens.clear();

        Converte(LinhaVendedores);
        j->aoCeder = nullptr;

        if (outra.EmTransaccao())
            outra.AnulaTransaccao();
        const QStringList vistos = j->vistos;
        const qsizetype espera = vistos.indexOf(QRegularExpression(QStringLiteral("estado: \n") + QRegularExpression::escape(aguarda) + QStringLiteral(".*")));
        ASSERT_GE(espera, 0) << vistos.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vistos.at(espera).endsWith(QStringLiteral(" s de %1 s").arg((c.limite + 999) / 1000))) << vistos.at(espera).toStdString();
        ASSERT_FALSE(j->mensagens.empty());
        EXPECT_GT(vistos.indexOf(QStringLiteral("caixa: ") + UltimaMensagem()), espera);
        if (c.liberta) {
            EXPECT_EQ(UltimaMensagem(), FimConversao);
            EXPECT_EQ(Conta(destino, QStringLiteral("TabVendedor")), 1);
        } else {
            EXPECT_EQ(j->mensagens.back().icone, Icone::Erro);
            EXPECT_TRUE(ErrosFinaisNoFicheiro().last().startsWith(InicioErroFinal + QStringLiteral("Tabela de Vendedores -> Erro ")));
            // One sentence first, naming the database and the row; the
            // engine's number and text after it; the bar full under it.
            const QString texto = UltimaMensagem();
            EXPECT_EQ(texto.section(QStringLiteral("\n\n"), 0, 0),
                      QStringLiteral("A base de dados \"%1\" está bloqueada por outro programa ou outra ligação: a linha "
                                     "\"Tabela de Vendedores\" não foi concluída; execute-a de novo quando a base de dados "
                                     "ficar livre.").arg(NomeDestino()));
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Erro \\d+: database is locked \\(base de dados \"%1\", ficheiro ")
                                               .arg(NomeDestino()))
                            .match(texto.section(QStringLiteral("\n\n"), 1))
                            .hasMatch())
                << texto.toStdString();
            ASSERT_FALSE(j->caixas.empty());
            EXPECT_GT(j->caixas.back().maximo, 1);
            EXPECT_EQ(j->caixas.back().valor, j->caixas.back().maximo);
        }
        // The wait over, the status line is the command's again.
        EXPECT_FALSE(j->lblStatus->text().contains(QStringLiteral("A aguardar"))) << j->lblStatus->text().toStdString();
        EXPECT_FALSE(j->Estado().contains(QStringLiteral("A aguardar"))) << j->Estado().toStdString();
    }
}

// Closing the window while a command runs: one box, not modal, says that a
// command is running; the window stays and the command goes on to its end,
// whose message takes the box's place. With no command running the window
// closes, as it did.
TEST_F(FimDoComando, FecharDuranteUmComando)
{
    EscreveFontes({{QStringLiteral("ZdCl01.dbf"), 3}});
    std::vector<bool> fechou;
    auto avisos = [] {
        QList<QMessageBox *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
                r << m;
        return r;
    };
    QStringList vistos;
    j->aoCeder = [&] {
        if (fechou.size() < 2)
            fechou.push_back(j->close());
        for (QMessageBox *m : avisos())
            vistos << m->windowTitle() + QStringLiteral(": ") + m->text()
                          + (m->windowModality() == Qt::NonModal ? QStringLiteral(" (not modal)") : QString());
    };
    Copia();
    j->aoCeder = nullptr;

    EXPECT_EQ(fechou, (std::vector<bool>{false, false}));
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(UltimaMensagem(), FimCopia);
    CriaStaging();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01")), 3);
    vistos.removeDuplicates();
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Pontrel: Está a decorrer um comando. A janela não pode ser fechada antes "
                                                 "de ele terminar. (not modal)")});
    EXPECT_TRUE(avisos().isEmpty());

    EXPECT_TRUE(j->close());
    EXPECT_FALSE(j->isVisible());
}

// Enter, the main key's and the keypad's, clicks the button that has the
// focus, as Space does, on every tab. The commands are refused meanwhile, so
// that the clicks run nothing.
TEST_F(FimDoComando, EnterCarregaNoBotaoComOFoco)
{
    QStringList vistos;
    ExecutaComando([&] {
        for (int t = 0; t < j->tabPagina->count(); ++t) {
            j->tabPagina->setCurrentIndex(t);
            for (QPushButton *b : j->tabPagina->widget(t)->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(j.get()))
                    continue;
                vistos << b->objectName();
                QSignalSpy cliques(b, &QPushButton::clicked);
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Return);
                QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
                QTest::keyClick(b, Qt::Key_Space);
                EXPECT_EQ(cliques.count(), 3) << b->objectName().toStdString();
            }
        }
    });
    vistos.sort();
    EXPECT_EQ(vistos.join(QLatin1Char(' ')).toStdString(),
              "cmdAcertaGuiasRemessa cmdActSaldoCli cmdActSaldoFor cmdActTipoMov cmdAtribuiIndirect cmdAtribuiIndirectFOR "
              "cmdCalculaPrecos cmdCalcularPMC cmdConverteTabela cmdConverterDBF_SQL cmdLimpaNulos cmdRecodificar26 "
              "cmdRetiraDigitosCodPro cmdVerAtribCli cmdVerAtribFor");
}

} // namespace
