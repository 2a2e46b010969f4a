// A database another connection holds locked, met by each command that
// writes, through the real window: the wait counts on the status line until
// the connection's time-out, and the command ends with the one sentence
// that says the database is locked.
#include "JanelaComCaixas.h"

#include "common/Janela.h"
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "support/EscritorDbf.h"
#include "support/LinhasProduto.h"
#include "support/ServidorTeste.h"
#include "support/StagingMovimentos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using Icone = JanelaConversor::Icone;

constexpr int LinhaFornecedores = 15; // "Movimentos de Fornecedores/Produtos"
constexpr int LimiteMs = 1200;

class EsperaBloqueioJanela : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        ASSERT_TRUE(fontes.isValid());
        j = AbreJanela<JanelaComCaixas>(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
    }
    void TearDown() override
    {
        j.reset();
        DefineJanela(&janela);
        ServidorTeste::TearDown();
    }

    // One supplier invoice in the staging database, with what row 16 needs
    // to convert it.
    void FacturaFornecedor()
    {
        CriaStaging();
        CriaZdFr03(staging);
        CriaZdPr03DaCopia(staging);
        DocumentoFornecedorOrigem d;
        InsereDocumentoFornecedor(staging, QStringLiteral("ZDFR03"), d);
        staging.Fecha();
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
        Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {QStringLiteral("F1"), QStringLiteral("Armazéns Lda")});
        InsereTabIva(destino, QStringLiteral("02"), QStringLiteral("C"), 23);
        InsereTipoComChave(destino, QStringLiteral("VFA"), QStringLiteral("FFCC"), QStringLiteral("FO"),
                           QStringLiteral("NA"), QStringLiteral("E+"));
        destino.Executa(QStringLiteral("update TabTipoMov set AfectaFor='C+' where Codigo='VFA'"));
        destino.ConfirmaGrupo();
    }

    // "Converter Tabelas Seleccionadas" with that row alone ticked, the
    // delete option as given, the question answered Yes.
    void Converte(int linha, bool eliminar)
    {
        j->tabPagina->setCurrentIndex(2);
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            j->lvwTabelas->topLevelItem(i)->setCheckState(0, i == linha ? Qt::Checked : Qt::Unchecked);
        j->chkDeleteTabDetino->setChecked(eliminar);
        j->respostas = {true};
        QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
    }

    // The count as the status lines show it: the database and its file named,
    // then the seconds waited and those of the time-out.
    QRegularExpression Contagem() const
    {
        const QString aguarda = QStringLiteral("A aguardar a base de dados \"%1\" (ficheiro \"%2\"), bloqueada por outra ligação: ")
                                    .arg(NomeDestino(), QDir::toNativeSeparators(QDir(pasta.path()).filePath(NomeDestino() + QStringLiteral(".db"))));
        return QRegularExpression(QStringLiteral("(?:^|\n)") + QRegularExpression::escape(aguarda) + QStringLiteral("(\\d+) s de (\\d+) s$"));
    }

    // The target locked by another connection: a transaction of its own, left open.
    void Bloqueia(Ligacao &outra)
    {
        outra.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
        outra.IniciaTransaccao();
        outra.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao) values ('1000', 'Lisboa')"));
    }

    QTemporaryDir fontes;
    JanelaAberta<JanelaComCaixas> j;
};

const QString Aguarda = QStringLiteral("A aguardar");

// Each command that writes meets the target locked by another connection
// (a transaction of its own, left open): past the first second the status
// line of the tab it was started from names the database and its file and
// counts the seconds, up to the time-out, over a bar that shows it waits
// rather than how far the command is; then one box, its first paragraph the
// sentence of a locked database, the row or the command named, over a full
// bar, with no wait left on any status line. "Passo 3" counts for its rows
// alone, "Passo 5" for its procedures, "Passo 2", "Passo 6" and the
// allocation tabs on status lines of their own.
TEST_F(EsperaBloqueioJanela, CadaComandoEsperaEContaNaLinhaDeEstado)
{
    FacturaFornecedor();
    Converte(LinhaFornecedores, false);
    ASSERT_EQ(j->Textos().value(1).toStdString(), "Fim da Conversão das Tabelas Seleccionadas.");
    ASSERT_EQ(Conta(destino, QStringLiteral("MovFornece")), 1);
    // What the staging copy reads: the files it needs, small.
    EscreveDbf(QDir(fontes.path()).filePath(QStringLiteral("ZdPr03.dbf")),
               {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}},
               {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}});
    for (const char *nome : {"ZdTb10.dbf", "ZdTb11.dbf"})
        EscreveDbf(QDir(fontes.path()).filePath(QString::fromLatin1(nome)), {{"CODI", 'C', 10}}, {{QStringLiteral("1")}});

    const QString linhaFornecedores = QStringLiteral("a linha \"Movimentos de Fornecedores/Produtos\" não foi concluída; "
                                                     "execute-a de novo");
    const QString comando = QStringLiteral("o comando não foi concluído; execute-o de novo");
    enum Onde { Passo3, Passo5, Separador }; // the status line that counts: the last, the tab shown's own
    struct Caso {
        const char *nome;
        std::function<void()> executa;
        QString feito; // what the sentence says was left undone
        Onde onde;
        const char *imagem = nullptr; // the window as it waited, kept under that name
    };
    const Caso casos[] = {
        {"row 16 with the delete option", [this] { Converte(LinhaFornecedores, true); }, linhaFornecedores, Passo3},
        {"row 16 without it, a new invoice to convert", [this] {
             Ligacao s;
             s.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
             DocumentoFornecedorOrigem d;
             d.num1 = QStringLiteral("2");
             InsereDocumentoFornecedor(s, QStringLiteral("ZDFR03"), d);
             s.Fecha();
             Converte(LinhaFornecedores, false);
         }, linhaFornecedores, Passo3},
        {"\"1ª Execução\" of \"Passo 5\"", [this] {
             j->tabPagina->setCurrentIndex(4);
             QTest::mouseClick(j->cmdLimpaNulos, Qt::LeftButton);
         }, comando, Passo5},
        {"the staging copy, seeding the target", [this] {
             j->tabPagina->setCurrentIndex(1);
             j->txtCaminho->setPlainText(fontes.path());
             QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
         }, comando, Separador, "espera-passo2.png"},
        {"\"Verificar\" of \"Passo 6\"", [this] {
             j->tabPagina->setCurrentIndex(5);
             QTest::mouseClick(j->cmdVerAtribCli, Qt::LeftButton);
         }, comando, Separador},
        {"the clients' allocations", [this] {
             j->tabPagina->setCurrentIndex(6);
             j->txtClienteAtrib->setText(QStringLiteral("0000000025"));
             QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
         }, comando, Separador},
        {"the suppliers' allocations", [this] {
             j->tabPagina->setCurrentIndex(7);
             j->txtForneceAtrib->setText(QStringLiteral("F1"));
             QTest::mouseClick(j->cmdAtribuiIndirectFOR, Qt::LeftButton);
         }, comando, Separador},
    };
    const QRegularExpression contagem = Contagem();
    struct Limite {
        int antes;
        ~Limite() { DefineLimiteEsperaBloqueio(antes); }
    } limite{DefineLimiteEsperaBloqueio(LimiteMs)};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Ligacao outra;
        Bloqueia(outra);
        j->caixas.clear();
        j->esperas.clear();
        j->imagemEspera = QPixmap();

        c.executa();
        outra.AnulaTransaccao();

        // The status line counted: the seconds of the time-out, the last
        // count past the first second; the bar said all along that it waits.
        int contado = -1;
        QStringList vistos;
        for (const JanelaComCaixas::Espera &e : j->esperas) {
            const QString &linha = c.onde == Passo5 ? e.estadoFinal : c.onde == Separador ? e.separador : e.estado;
            vistos << linha;
            const QRegularExpressionMatch m = contagem.match(linha);
            if (m.hasMatch()) {
                EXPECT_EQ(m.captured(2).toInt(), (LimiteMs + 999) / 1000) << linha.toStdString();
                contado = m.captured(1).toInt();
            }
            EXPECT_TRUE(e.ocupada);
            if (c.onde != Passo3) {
                EXPECT_FALSE(e.estado.contains(Aguarda)) << "\"Passo 3\": " << e.estado.toStdString();
            }
        }
        if (c.imagem) {
            ASSERT_FALSE(j->imagemEspera.isNull());
            ASSERT_TRUE(QDir().mkpath(PastaEcras()));
            j->imagemEspera.save(QDir(PastaEcras()).filePath(QString::fromLatin1(c.imagem)));
        }
        EXPECT_GE(contado, 1) << vistos.join(QStringLiteral(" | ")).toStdString();
        ASSERT_FALSE(j->caixas.empty());
        const JanelaComCaixas::Caixa &fim = j->caixas.back();
        EXPECT_EQ(fim.icone, Icone::Erro);
        EXPECT_EQ(fim.texto.section(QStringLiteral("\n\n"), 0, 0).toStdString(),
                  QStringLiteral("A base de dados \"%1\" está bloqueada por outro programa ou outra ligação: %2 quando a "
                                 "base de dados ficar livre.")
                      .arg(NomeDestino(), c.feito)
                      .toStdString());
        EXPECT_EQ(fim.valor, fim.maximo);
        EXPECT_FALSE(fim.estado.contains(Aguarda)) << fim.estado.toStdString();
        EXPECT_FALSE(fim.estadoFinal.contains(Aguarda)) << fim.estadoFinal.toStdString();
        EXPECT_FALSE(fim.separador.contains(Aguarda)) << fim.separador.toStdString();
        EXPECT_FALSE(j->lblStatus->text().contains(Aguarda));
        if (&c == casos) {
            ASSERT_TRUE(QDir().mkpath(PastaEcras()));
            fim.imagem.save(QDir(PastaEcras()).filePath(QStringLiteral("caixa-base-bloqueada.png")));
        }
    }
    // Nothing of the delete was done: the invoice is there, once.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece")), 1);
}

// A procedure of "Passo 5" whose database is freed while it waits: the count
// shows on the status line of "Passo 5" (and on that of "Passo 3" where the
// procedure writes it), over a bar that shows it waits; then the procedure
// goes on to its end, whose box stands over status lines that no longer speak
// of the wait.
TEST_F(EsperaBloqueioJanela, Passo5ContaNoSeuSeparadorENadaFicaDaEsperaNoFim)
{
    struct Caso {
        const char *nome;
        QPushButton *FrmConversor::*botao;
        QString fim;    // the box it ends with
        bool passo3;    // it writes the status line of "Passo 3" too
        QString estado; // that line under its box
    };
    const Caso casos[] = {
        {"1ª Execução", &FrmConversor::cmdLimpaNulos, QStringLiteral("Verificação terminada."), false, QString()},
        {"4ª Execução", &FrmConversor::cmdAcertaGuiasRemessa, QStringLiteral("Fim de Reordenação de Guias de Remessa"), true,
         QStringLiteral("Fim de Reordenação de Guias de Remessa")},
    };
    const QRegularExpression contagem = Contagem();
    struct Limite {
        int antes;
        ~Limite() { DefineLimiteEsperaBloqueio(antes); }
    } limite{DefineLimiteEsperaBloqueio(30000)};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString estadoAntes = j->lblStatus->text();
        Ligacao outra;
        Bloqueia(outra);
        bool bloqueada = true;
        j->caixas.clear();
        j->esperas.clear();
        // The other connection lets go once a count has been shown.
        j->aoCeder = [&] {
            if (bloqueada && !j->esperas.empty()
                && (contagem.match(j->esperas.back().estado).hasMatch()
                    || contagem.match(j->esperas.back().estadoFinal).hasMatch())) {
                outra.AnulaTransaccao();
                bloqueada = false;
            }
        };
        j->tabPagina->setCurrentIndex(4);
        QTest::mouseClick((*j).*c.botao, Qt::LeftButton);
        j->aoCeder = nullptr;
        if (bloqueada)
            outra.AnulaTransaccao();

        bool contou = false, contouPasso3 = false;
        for (const JanelaComCaixas::Espera &e : j->esperas) {
            contou = contou || contagem.match(e.estadoFinal).hasMatch();
            contouPasso3 = contouPasso3 || contagem.match(e.estado).hasMatch();
            EXPECT_TRUE(e.ocupada);
        }
        EXPECT_TRUE(contou);
        EXPECT_EQ(contouPasso3, c.passo3);
        ASSERT_EQ(j->Textos().join(QStringLiteral(" | ")).toStdString(), c.fim.toStdString());
        const JanelaComCaixas::Caixa &fim = j->caixas.back();
        EXPECT_EQ(fim.valor, fim.maximo);
        EXPECT_FALSE(fim.estadoFinal.contains(Aguarda)) << fim.estadoFinal.toStdString();
        EXPECT_EQ(fim.estado.toStdString(), (c.passo3 ? c.estado : estadoAntes).toStdString());
    }
}

} // namespace
