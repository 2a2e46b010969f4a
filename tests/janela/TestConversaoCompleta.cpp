// The whole conversion of the sample company through the real window: the
// staging copy, the 31 rows of the table list in one run, "Passo 4", the four
// procedures of "Passo 5", "Passo 6", an allocation by age on each allocation
// tab; what became of every staging row; and the movement rows run again,
// with the delete option, on a copy of the first run's result.
#include "AplicacaoTeste.h"
#include "LinhasNosDocumentos.h"
#include "support/Fotografia.h"
#include "support/ModeloInstalado.h"
#include "Reconciliacao.h"

#include "EmpresaExemplo.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const QString Base = QStringLiteral("Orvan01");

void Abre(Ligacao &l, const QString &servidor, const QString &base)
{
    l.Abre(QStringLiteral("sqlite:") + servidor, base, QStringLiteral("sa"), QString(), 30, 15);
}

void CopiaPasta(const QString &origem, const QString &destino)
{
    ASSERT_TRUE(QDir().mkpath(destino));
    for (const QString &f : QDir(origem).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(origem).filePath(f), QDir(destino).filePath(f))) << f.toStdString();
}

// What the reconciliation found, for the test's log.
void Diz(const QString &tabela, const Reconciliacao &r)
{
    std::printf("%s: %d, converted %d, named %d, left out %d, lost %d\n", qPrintable(tabela), r.total, r.convertidas,
                r.nomeadas, r.deixadas, static_cast<int>(r.perdidas.size()));
}

// What the reconciliation finds lost today, none named by the report: a row
// that joins this list is a loss to mend, not a result to keep.
// - Two source clients share the code "3", each with a 2014 balance row;
//   the opening balance reads the same row (the one that nets to zero) for
//   both, so the other's balance opens nowhere.
const QStringList PerdasConhecidas = {
    QStringLiteral("ZdCl02 entity \"3\": balance of its latest year not zero, no opening document, not named "
                   "(rows 4 -2348.54, 9 0)"),
};

class ConversaoCompleta : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        dbf = pasta.filePath(QStringLiteral("dbf"));
        servidor = pasta.filePath(QStringLiteral("servidor"));
        copia = pasta.filePath(QStringLiteral("copia"));
        EmpresaExemplo().Gera(dbf, servidor, Base);
        janela = AbreJanela();
        ASSERT_TRUE(janela);
    }

    // "Passo 3": the given rows (0-based), the delete option as given.
    void Converte(const std::vector<int> &linhas, bool eliminar)
    {
        JanelaTeste &j = *janela;
        j.tabPagina->setCurrentIndex(2);
        for (int i = 0; i < j.lvwTabelas->topLevelItemCount(); ++i)
            j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        for (int i : linhas)
            j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
        j.chkDeleteTabDetino->setChecked(eliminar);
        j.mensagens.clear();
        j.respostas = {true};
        // The one VAT rate the target's table lacks (a supplier's 22 %) is
        // given as 23; any other rate asked for is left without a code.
        j.respostasTexto = {QStringLiteral("23")};
        QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
        QStringList vistas;
        for (const auto &m : j.mensagens)
            vistas << m.texto;
        ASSERT_GE(j.mensagens.size(), 2u) << vistas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(j.mensagens.front().texto, QStringLiteral("Confirma a Importação ?"));
        // With the delete option the end also says which allocations went.
        const QString fim = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");
        if (eliminar)
            EXPECT_TRUE(j.mensagens.back().texto.startsWith(fim)) << vistas.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_EQ(j.mensagens.back().texto, fim) << vistas.join(QLatin1Char('\n')).toStdString();
        for (const auto &m : j.mensagens)
            EXPECT_NE(m.icone, JanelaConversor::Icone::Erro) << m.texto.toStdString();
    }

    QTemporaryDir pasta;
    QString dbf, servidor, copia;
    JanelaAberta<JanelaTeste> janela;
};

TEST_F(ConversaoCompleta, TodasAsLinhasTodosOsSeparadoresEDuasVezes)
{
    // Every session of every command under SQL Server's transaction rules
    // (the drivers part only when autocommit is turned off, which the program never does).
    ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
    JanelaTeste &j = *janela;
    // "Passo 2"
    j.tabPagina->setCurrentIndex(1);
    j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + servidor);
    j.txtDestinoBD->setText(Base);
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    ASSERT_FALSE(j.mensagens.empty());
    ASSERT_EQ(j.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));

    // "Passo 3": the 31 rows in one run, without the delete option.
    ASSERT_EQ(j.lvwTabelas->topLevelItemCount(), 31);
    std::vector<int> todas(31);
    for (int i = 0; i < 31; ++i)
        todas[static_cast<std::size_t>(i)] = i;
    Converte(todas, false);
    GuardaImagem(j, QStringLiteral("conversao-passo3.png"));
    const QString relatorio = j.Relatorio();

    Fotografia primeira;
    {
        Ligacao destino;
        Abre(destino, servidor, Base);
        Ligacao staging;
        Abre(staging, servidor, QStringLiteral("ZD_") + Base);
        primeira = Fotografa(destino);
        EXPECT_GT(primeira[QStringLiteral("MovCliente")].size(), 0u);

        // Each staging movement row converted, named by the report, or left
        // out by its section's own filter.
        QStringList perdidas;
        for (const RegraMovimentos &regra : RegrasMovimentos()) {
            const Reconciliacao r = ReconciliaMovimentos(staging, regra, relatorio);
            Diz(regra.tabela, r);
            EXPECT_EQ(r.convertidas + r.nomeadas + r.deixadas + r.perdidas.size(), r.total) << regra.tabela.toStdString();
            EXPECT_GT(r.convertidas, 0) << regra.tabela.toStdString();
            perdidas << r.perdidas;
        }
        // Each entity with a balance has its opening document, or is named,
        // or is left out by rule.
        for (const RegraSaldos &regra : RegrasSaldos()) {
            const Reconciliacao r = ReconciliaSaldos(staging, destino, regra, relatorio);
            Diz(regra.saldos, r);
            EXPECT_EQ(r.convertidas + r.nomeadas + r.deixadas + r.perdidas.size(), r.total) << regra.saldos.toStdString();
            EXPECT_GT(r.convertidas, 0) << regra.saldos.toStdString();
            perdidas << r.perdidas;
        }
        EXPECT_EQ(perdidas.join(QLatin1Char('\n')).toStdString(), PerdasConhecidas.join(QLatin1Char('\n')).toStdString());

        // Each product line under the document of its party and key nearest
        // its date, whatever its own date; none a stock adjustment but where
        // its supplier's document has no line of its date.
        const LinhasNosDocumentos linhas = VerificaLinhasNosDocumentos(staging, destino);
        std::printf("product lines: under their document on their own date %d, dated apart under their key's one "
                    "document %d, under the nearest of several %d; supplier lines whose document has none of its date, "
                    "stock entries %d; direct movements dated by their year's first line %d\n",
                    linhas.mesmoDia, linhas.outroDia, linhas.maisProximo, linhas.semLinhaDoDia, linhas.directosDoAno);
        EXPECT_TRUE(linhas.erradas.isEmpty()) << linhas.erradas.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(linhas.outroDia, 0);
        EXPECT_GT(linhas.maisProximo, 0);
        EXPECT_GT(linhas.semLinhaDoDia, 0);
        EXPECT_GT(linhas.directosDoAno, 0);

        // No document allocated beyond its total: each allocation links the
        // documents it names.
        QStringList alemDoTotal;
        for (const auto &[tabela, cliFor] : {std::pair{"MovCliente", "C"}, {"MovFornece", "F"}}) {
            const QString t = QString::fromLatin1(tabela);
            Registos r;
            r.Abre(destino, QStringLiteral("select d.Codigo, d.Tipo, d.Numero, d.Data, d.TotalDoc, sum(a.Avalor) from ") + t
                                + QStringLiteral(" d join Atribui a on a.CliFor=? and a.Terceiro=d.Codigo and ((a.Tipo0=d.Tipo and "
                                                 "a.Num0=d.Numero and a.Data0=d.Data) or (a.Tipo1=d.Tipo and a.Num1=d.Numero and "
                                                 "a.Data1=d.Data)) group by d.NumRegisto, d.Codigo, d.Tipo, d.Numero, d.Data, d.TotalDoc "
                                                 "having round(sum(a.Avalor) - d.TotalDoc, 2) > 0 order by d.Codigo, d.Data"),
                   Registos::Modo::Leitura, {QString::fromLatin1(cliFor)});
            for (; !r.Fim(); r.MoveSeguinte()) {
                QStringList c{t};
                for (int i = 0; i < r.NumeroCampos(); ++i)
                    c << r.Valor(i).toString();
                alemDoTotal << c.join(QLatin1Char(' '));
            }
        }
        // A wrong link shows as a document allocated beyond its total (client
        // 46's credit notes of 2012 and 2014 are both number 5).
        EXPECT_TRUE(alemDoTotal.isEmpty()) << alemDoTotal.join(QLatin1Char('\n')).toStdString();
    }
    CopiaPasta(servidor, copia);

    // "Passo 4": the types the converted movements use, the companion stock
    // types created for them.
    j.tabPagina->setCurrentIndex(3);
    QCoreApplication::processEvents();
    {
        Ligacao destino;
        Abre(destino, servidor, Base);
        const int emUso = Conta(destino, QStringLiteral("TabTipoMov"),
                                QStringLiteral("Codigo in (select Tipo from MovCliente union select Tipo from MovFornece "
                                               "union select Tipo from MovBanco union select Tipo from MovCaixa "
                                               "union select Tipo from MovProduto)"));
        EXPECT_GT(emUso, 0);
        EXPECT_EQ(j.NumeroLinhasTiposMov(), emUso);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"),
                        QStringLiteral("Tipo not in (select Codigo from TabTipoMov)")),
                  0);
    }
    GuardaImagem(j, QStringLiteral("conversao-passo4.png"));

    // "Passo 5", in the order of its buttons.
    j.tabPagina->setCurrentIndex(4);
    j.mensagens.clear();
    QTest::mouseClick(j.cmdLimpaNulos, Qt::LeftButton);
    ASSERT_EQ(j.mensagens.size(), 1u);
    EXPECT_EQ(j.mensagens[0].texto, QStringLiteral("Verificação terminada."));
    QTest::mouseClick(j.cmdCalcularPMC, Qt::LeftButton);
    EXPECT_EQ(j.lblStatusFinal->text(), QStringLiteral("Fim de Actualização do PMC"));
    QTest::mouseClick(j.cmdCalculaPrecos, Qt::LeftButton);
    EXPECT_TRUE(j.lblStatusFinal->text().startsWith(QStringLiteral("FIM de Calculo de preços"))) << j.lblStatusFinal->text().toStdString();
    QTest::mouseClick(j.cmdAcertaGuiasRemessa, Qt::LeftButton);
    ASSERT_EQ(j.mensagens.size(), 2u) << j.mensagens.back().texto.toStdString();
    EXPECT_EQ(j.mensagens[1].texto, QStringLiteral("Fim de Reordenação de Guias de Remessa"));
    {
        Ligacao destino;
        Abre(destino, servidor, Base);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='GR+' and IfNull(NumOrdemGuias,'')=''")), 0);
    }
    GuardaImagem(j, QStringLiteral("conversao-passo5.png"));

    // "Passo 6": the documents whose balance disagrees with their
    // allocations; those of clients reset all at once.
    j.tabPagina->setCurrentIndex(5);
    j.mensagens.clear();
    QTest::mouseClick(j.cmdVerAtribCli, Qt::LeftButton);
    QTest::mouseClick(j.cmdVerAtribFor, Qt::LeftButton);
    EXPECT_TRUE(j.mensagens.empty()) << j.mensagens.front().texto.toStdString();
    const int listadas = j.lvwAtribClientes->topLevelItemCount();
    GuardaImagem(j, QStringLiteral("conversao-passo6.png"));
    QTest::mouseClick(j.chkAcertaAtribTodos_Cli, Qt::LeftButton, {}, QPoint(6, j.chkAcertaAtribTodos_Cli->height() / 2));
    ASSERT_TRUE(j.chkAcertaAtribTodos_Cli->isChecked());
    QTest::mouseClick(j.cmdActSaldoCli, Qt::LeftButton);
    QTest::mouseClick(j.cmdVerAtribCli, Qt::LeftButton);
    EXPECT_LE(j.lvwAtribClientes->topLevelItemCount(), listadas);
    EXPECT_TRUE(j.mensagens.empty()) << j.mensagens.front().texto.toStdString();

    // The allocation tabs: client 25's receipt and supplier 6's payment on
    // account go to their oldest open documents.
    struct PorAntiguidade {
        int separador;
        QLineEdit *codigo;
        QPushButton *botao;
        QPlainTextEdit *relatorio;
        const char *terceiro, *tabela, *cliFor, *imagem;
    };
    const PorAntiguidade atribuicoes[] = {
        {6, j.txtClienteAtrib, j.cmdAtribuiIndirect, j.txtRelatorioAtribui, "0000000025", "MovCliente", "C",
         "conversao-atribuicoes-clientes.png"},
        {7, j.txtForneceAtrib, j.cmdAtribuiIndirectFOR, j.txtRelatorioAtribuiFOR, "0000000006", "MovFornece", "F",
         "conversao-atribuicoes-fornecedores.png"},
    };
    for (const PorAntiguidade &a : atribuicoes) {
        Ligacao destino;
        Abre(destino, servidor, Base);
        const QString terceiro = QString::fromLatin1(a.terceiro);
        const QString condicao = QStringLiteral("CliFor=? and Terceiro=?");
        const int antes = Conta(destino, QStringLiteral("Atribui"), condicao, {QString::fromLatin1(a.cliFor), terceiro});
        const bool abertos = Conta(destino, QString::fromLatin1(a.tabela), QStringLiteral("Codigo=? and SaldoDoc>0"), {terceiro}) >= 2;
        j.tabPagina->setCurrentIndex(a.separador);
        a.codigo->setText(terceiro);
        j.mensagens.clear();
        QTest::mouseClick(a.botao, Qt::LeftButton);
        ASSERT_EQ(j.mensagens.size(), 1u) << j.mensagens.back().texto.toStdString();
        EXPECT_EQ(j.mensagens[0].texto, QStringLiteral("Processo Concluído"));
        const int feitas = Conta(destino, QStringLiteral("Atribui"), condicao, {QString::fromLatin1(a.cliFor), terceiro}) - antes;
        EXPECT_EQ(feitas, a.relatorio->toPlainText().count(QLatin1Char('\n'))) << a.relatorio->toPlainText().toStdString();
        if (abertos) {
            EXPECT_GT(feitas, 0) << a.terceiro;
        }
        GuardaImagem(j, QString::fromLatin1(a.imagem));
    }

    // The movement rows and the opening balances again, with the delete
    // option, on a copy of the first run's result: each document once.
    j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + copia);
    std::vector<int> movimentos;
    for (int i = 14; i < 31; ++i)
        movimentos.push_back(i);
    Converte(movimentos, true);
    GuardaImagem(j, QStringLiteral("conversao-passo3-eliminar.png"));
    Ligacao destino;
        Abre(destino, copia, Base);
    const Fotografia segunda = Fotografa(destino);
    for (const auto &[tabela, linhas] : primeira) {
        const QStringList &outra = segunda.at(tabela);
        EXPECT_EQ(outra.size(), linhas.size()) << tabela.toStdString();
        const QStringList perdidas = Diferenca(linhas, outra), novas = Diferenca(outra, linhas);
        EXPECT_TRUE(perdidas.isEmpty()) << tabela.toStdString() << " lost:\n" << Amostra(perdidas).toStdString();
        EXPECT_TRUE(novas.isEmpty()) << tabela.toStdString() << " new:\n" << Amostra(novas).toStdString();
    }

    // A client document type the target lacks at first (its key unknown):
    // row 15 leaves its documents unconverted and row 25 posts their lines as
    // leftovers; once the type is there, rows 15, 21 and 25 with the delete
    // option put each line back under its document, as the first run did.
    QString tipo;
    int linhasDoTipo = 0;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select Tipo, count(*) from MovProduto where Aplic='FC' and CliFor='C' and Tipo in "
                                       "(select Tipo from MovCliente) group by Tipo order by count(*), Tipo"));
        ASSERT_FALSE(r.Fim());
        tipo = r.Valor(0).toString();
        linhasDoTipo = r.Valor(1).toInt();
    }
    QVariant chave;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select Observa from TabTipoMov where Codigo=?"), Registos::Modo::Leitura, {tipo});
        ASSERT_FALSE(r.Fim());
        chave = r.Valor(0);
    }
    auto chaveDoTipo = [&](const QVariant &observa) {
        destino.Executa(QStringLiteral("update TabTipoMov set Observa=? where Codigo=?"), {observa, tipo});
        destino.ConfirmaGrupo();
    };
    chaveDoTipo(QStringLiteral("~"));
    Converte({14}, true);
    EXPECT_TRUE(j.mensagens.back().texto.contains(QStringLiteral("Converta de novo:\n  Movimentos - Atribuições de Clientes")))
        << j.mensagens.back().texto.toStdString();
    Converte({24}, true);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo=?"), {tipo}), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo=? and Aplic='FC'"), {tipo}), 0);
   chaveDoTipo(chave);
    Converte({14}, true);
    // The leftover lines went back to the documents' row: the leftover row is asked for.
    EXPECT_TRUE(j.mensagens.back().texto.contains(
        QStringLiteral("Converta de novo:\n  Movimentos de Produtos não Convertidos (Inconsist.)")))
        << j.mensagens.back().texto.toStdString();
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo=? and Aplic='FC'"), {tipo}), linhasDoTipo);
    Converte({20, 24}, true);
    EXPECT_FALSE(j.mensagens.back().texto.contains(QStringLiteral("Converta de novo"))) << j.mensagens.back().texto.toStdString();
    {
        Ligacao staging;
        Abre(staging, copia, QStringLiteral("ZD_") + Base);
        const LinhasNosDocumentos linhas = VerificaLinhasNosDocumentos(staging, destino);
        EXPECT_TRUE(linhas.erradas.isEmpty()) << linhas.erradas.join(QLatin1Char('\n')).toStdString();
    }
    const Fotografia terceira = Fotografa(destino);
    for (const auto &[tabela, linhas] : primeira) {
        const QStringList &outra = terceira.at(tabela);
        const QStringList perdidas = Diferenca(linhas, outra), novas = Diferenca(outra, linhas);
        EXPECT_TRUE(perdidas.isEmpty()) << tabela.toStdString() << " lost:\n" << Amostra(perdidas).toStdString();
        EXPECT_TRUE(novas.isEmpty()) << tabela.toStdString() << " new:\n" << Amostra(novas).toStdString();
    }
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
