// The README's walk-through, "Trying it on the sample company", done through
// the real window step by step as it says, and every number and kind it
// quotes from the sample checked against what the conversion wrote; each
// fact also names the words of the README that quote it, so that the README
// and the sample cannot drift apart unseen.
#include "AplicacaoTeste.h"

#include "EmpresaExemplo.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The sample company's database; its staging database is named "ZD_" before it, as the checks on
// "ZD_Orvan01" below show.
const QString Base = QStringLiteral("Orvan01");

// The README's walk-through, its blanks and line breaks made single blanks.
QString PassoAPassoDoLeiaMe()
{
    // CONVERSOR_LEIAME is a string-literal macro with the README's path; an unreadable file gives
    // an empty string, which VerificaFactos fails on.
    QFile f(QStringLiteral(CONVERSOR_LEIAME));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString texto = QString::fromUtf8(f.readAll());
    const qsizetype inicio = texto.indexOf(QStringLiteral("## Trying it on the sample company"));
    // The section runs from its heading to the next line that starts "## ", or to the file's end
    // when none follows; the search starts past the heading's own position.
    const qsizetype fim = texto.indexOf(QStringLiteral("\n## "), inicio + 1);
    // Without the heading the result is empty, whatever `fim` came to.
    if (inicio < 0)
        return QString();
    // simplified() collapses every run of whitespace, line breaks included, into one blank, so a
    // quoted phrase matches even where the README wraps it; a length of -1 takes the rest of the
    // text.
    return texto.mid(inicio, fim < 0 ? -1 : fim - inicio).simplified();
}

// The query's rows, each its columns joined by blanks.
QStringList Linhas(Ligacao &l, const QString &sql, const QVariantList &parametros = {})
{
    QStringList r;
    Registos q;
    // Read-only, with the `?` markers bound in order to `parametros`.
    q.Abre(l, sql, Registos::Modo::Leitura, parametros);
    for (; !q.Fim(); q.MoveSeguinte()) {
        QStringList c;
        for (int i = 0; i < q.NumeroCampos(); ++i)
            c << q.Valor(i).toString();
        // For example, a Tipo of "C01" and a Data of "2012-06-20" give "C01 2012-06-20".
        r << c.join(QLatin1Char(' '));
    }
    return r;
}

// A fact pairs a phrase of the walk-through with the check of the data it quotes.
struct Facto {
    const char *leiaMe; // the README's words that quote it
    std::function<void()> verifica;
};

void VerificaFactos(const std::vector<Facto> &factos)
{
    const QString leiaMe = PassoAPassoDoLeiaMe();
    // An ASSERT in a void helper returns from the helper alone: with the section unread, no fact
    // of this call is checked, but the test goes on.
    ASSERT_FALSE(leiaMe.isEmpty()) << CONVERSOR_LEIAME;
    for (const Facto &f : factos) {
        // Every failure inside `verifica` is tagged with the phrase it checks.
        SCOPED_TRACE(f.leiaMe);
        // An EXPECT, so a phrase gone from the README is reported while its check still runs.
        EXPECT_TRUE(leiaMe.contains(QString::fromUtf8(f.leiaMe))) << "the README no longer says: " << f.leiaMe;
        f.verifica();
    }
}

TEST(LeiaMe, EmpresaExemploPassoAPasso)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString dbf = pasta.filePath(QStringLiteral("dbf"));
    const QString servidor = pasta.filePath(QStringLiteral("servidor"));
    EmpresaExemplo().Gera(dbf, servidor, Base);
    // Opened without a server: "Passo 2" is then filled in by typing, as the walk-through says.
    JanelaAberta<JanelaTeste> janela = AbreJanela();
    ASSERT_TRUE(janela);
    JanelaTeste &j = *janela;
    // The texts of the boxes the window has shown so far, in order.
    auto textos = [&j] {
        QStringList r;
        for (const auto &m : j.mensagens)
            r << m.texto;
        return r;
    };
    // Both are opened only once the conversion of "Passo 3" has run.
    Ligacao destino, staging;

    // "Set up as a consultant leaves it before converting".
    {
        // A connection of its own on the generated server, closed at the end of the block before
        // any conversion.
        Ligacao antes;
        antes.Abre(QStringLiteral("sqlite:") + servidor, Base, QStringLiteral("sa"), QString(), 30, 15);
        VerificaFactos({
            {"the calculation year 2014", [&] { EXPECT_EQ(Valor(antes, QStringLiteral("select AnoCalculo from ParamGeral")).toString(), QStringLiteral("2014")); }},
            {"the nine opening movement types", [&] { EXPECT_EQ(Conta(antes, QStringLiteral("TabTipoMov")), 9); }},
            {"the product \"S/Codigo\" for lines of missing products",
             [&] { EXPECT_EQ(Conta(antes, QStringLiteral("Produtos"), QStringLiteral("Codigo='S/Codigo'")), 1); }},
        });
    }

    // 1. "Passo 2".
    j.tabPagina->setCurrentIndex(1);
    QTest::keyClicks(j.txtDestinoServidor, QStringLiteral("sqlite:") + servidor);
    // Selecting first makes the typed name replace whatever the field holds.
    j.txtDestinoBD->selectAll();
    QTest::keyClicks(j.txtDestinoBD, Base);
    // The default code for lines of missing products is the product the sample was set up with.
    EXPECT_EQ(j.txtProdutoNaoEncontrado->text(), QStringLiteral("S/Codigo"));
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Fim de Conversão de DBF para SQL")});
    // "Passo 2" writes the staging database as "ZD_Orvan01.db" in the server folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(servidor).filePath(QStringLiteral("ZD_Orvan01.db"))));

    // 2. "Passo 3": the 31 rows, without the delete option, Yes, and 23 for the rate.
    j.tabPagina->setCurrentIndex(2);
    // An ASSERT, since the loop below ticks rows 0 to 30 by index.
    ASSERT_EQ(j.lvwTabelas->topLevelItemCount(), 31);
    for (int i = 0; i < 31; ++i)
        j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    // The delete option starts off, and the walk-through runs without it.
    EXPECT_FALSE(j.chkDeleteTabDetino->isChecked());
    j.mensagens.clear();
    // Yes for the import confirmation; "23" for the one VAT-rate question.
    j.respostas = {true};
    j.respostasTexto = {QStringLiteral("23")};
    QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
    // An ASSERT: the VAT fact below reads the second message by index.
    ASSERT_EQ(textos(), (QStringList{QStringLiteral("Confirma a Importação ?"), QStringLiteral("Indique a Taxa de Iva"),
                                     QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")}))
        << textos().join(QLatin1Char('\n')).toStdString();
    GuardaImagem(j, QStringLiteral("leia-me-passo3.png"));
    // Read once; every report check below filters this text.
    const QString relatorio = j.Relatorio();
    auto noRelatorio = [&relatorio](const char *inicio) {
        // Lines end in CR LF; the prefix is escaped, so "->" and parentheses match as written, and
        // only lines that start with it are kept.
        return relatorio.split(QStringLiteral("\r\n")).filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QString::fromUtf8(inicio))));
    };
    destino.Abre(QStringLiteral("sqlite:") + servidor, Base, QStringLiteral("sa"), QString(), 30, 15);
    staging.Abre(QStringLiteral("sqlite:") + servidor, QStringLiteral("ZD_Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
    // A product line of a client document, with its stock-only companion.
    const QString linhasCliente = QStringLiteral("select Codigo, Tipo, Aplic, Data from MovProduto where Terceiro=? and Numero=? "
                                                 "and CliFor='C' order by Codigo, Aplic");
    // `arg` fills only "%1" with the quoted codes; the LIKE wildcard after "Recebido a " stays as
    // it is.
    const QString linhasFornecedor = QStringLiteral("select Codigo, Tipo, Aplic, Numero, Data from MovProduto where Terceiro=? "
                                                    "and CliFor='F' and Descricao like 'Recebido a %' and Codigo in (%1) order by Codigo, Aplic");
    VerificaFactos({
        {"The report lists the repeated codes and the products whose VAT rate could not be mapped.", [&] {
             // Each of these five report prefixes must start at least one line.
             for (const char *l : {"Cliente Repetido -> ", "Fornecedor Repetido -> ", "Fornecedor OC Repetido -> ", "Produto REPETIDO -> ",
                                   "Produtos -> Taxa de IVA não Encontrada "})
                 EXPECT_FALSE(noRelatorio(l).isEmpty()) << l;
         }},
        // Row 15.
        {"invoice nº 00610001 of client 0000000040 (2012-06-20) takes its three lines, delivered 1, 3 and 9 days before it, "
         "each dated by the invoice (its stock companion by the delivery)", [&] {
             // One C01 header for invoice 00610001, dated 2012-06-20.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Data from MovCliente where Codigo='0000000040' and Numero='00610001'")),
                       QStringList{QStringLiteral("C01 2012-06-20")});
             // Each product has an FC line dated by the invoice and a Z01 stock line dated by its
             // delivery: 06-19, 06-17 and 06-11 are 1, 3 and 9 days before 06-20.
             EXPECT_EQ(Linhas(destino, linhasCliente, {QStringLiteral("0000000040"), QStringLiteral("00610001")}),
                       (QStringList{QStringLiteral("P0031 C01 FC 2012-06-20"), QStringLiteral("P0031 Z01 ST 2012-06-19"),
                                    QStringLiteral("P0032 C01 FC 2012-06-20"), QStringLiteral("P0032 Z01 ST 2012-06-17"),
                                    QStringLiteral("P0033 C01 FC 2012-06-20"), QStringLiteral("P0033 Z01 ST 2012-06-11")}));
         }},
        {"invoice nº 00610003 of client 0000000042 of 2014-01-03 takes the lines delivered on 2013-12-28 and 2013-12-30, while "
         "the client's invoice of that number of March 2013 keeps its own", [&] {
             // Two C01 headers of the same number, a year apart.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Data from MovCliente where Codigo='0000000042' and Numero='00610003' order by Data")),
                       (QStringList{QStringLiteral("C01 2013-03-15"), QStringLiteral("C01 2014-01-03")}));
             // P0036 stays with the March 2013 invoice; P0037 and P0038 take 2014-01-03, their
             // stock lines keeping 2013-12-28 and 2013-12-30.
             EXPECT_EQ(Linhas(destino, linhasCliente, {QStringLiteral("0000000042"), QStringLiteral("00610003")}),
                       (QStringList{QStringLiteral("P0036 C01 FC 2013-03-15"), QStringLiteral("P0036 Z01 ST 2013-03-15"),
                                    QStringLiteral("P0037 C01 FC 2014-01-03"), QStringLiteral("P0037 Z01 ST 2013-12-28"),
                                    QStringLiteral("P0038 C01 FC 2014-01-03"), QStringLiteral("P0038 Z01 ST 2013-12-30")}));
         }},
        {"(\"Mov. Cliente REPETIDO -> \")", [&] { EXPECT_EQ(noRelatorio("Mov. Cliente REPETIDO -> ").size(), 1); }},
        {"(\"Tipo de Movimento não Encontrado-> \")", [&] { EXPECT_FALSE(noRelatorio("Tipo de Movimento não Encontrado-> C").isEmpty()); }},
        {"(\"Documento sem Data-> \", left for its date to be mended)", [&] {
             // Exactly one undated-document line names the staging table ZdCl03.
             EXPECT_EQ(noRelatorio("Documento sem Data-> ").filter(QStringLiteral("ZdCl03")).size(), 1);
         }},
        {"the client that does not exist (its document is still written)", [&] {
             // The unknown client is reported once, and its document is still written.
             EXPECT_EQ(noRelatorio("Cliente não Encontrado-> 0000099999").size(), 1);
             EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Codigo='0000099999'")), 1);
         }},
        // Rows 16 to 25.
        {"invoice 9102 of supplier 0000000007, of 2014-04-22, takes its line of three days before too", [&] {
             // The internal Numero of invoice 9102 is read first, since the lines carry it rather
             // than the supplier's number.
             const QString numero = Valor(destino, QStringLiteral("select Numero from MovFornece where Codigo='0000000007' and NumeroFor='9102'")).toString();
             // P0044's stock line is dated 2014-04-19, three days before 2014-04-22.
             EXPECT_EQ(Linhas(destino, linhasFornecedor.arg(QStringLiteral("'P0043','P0044'")), {QStringLiteral("0000000007")}),
                       (QStringList{QStringLiteral("P0043 F01 FF %1 2014-04-22").arg(numero), QStringLiteral("P0043 W01 ST %1 2014-04-22").arg(numero),
                                    QStringLiteral("P0044 F01 FF %1 2014-04-22").arg(numero), QStringLiteral("P0044 W01 ST %1 2014-04-19").arg(numero)}));
         }},
        {"the lines of invoice 9101, none of its date, are left to row 25, which writes each, of its own date, as a stock "
         "adjustment of type \"AE-\"", [&] {
             // The header of 9101 is written once all the same.
             EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Codigo='0000000007' and NumeroFor='9101'")), 1);
             // Its lines take the type AE- and their own dates, 04-10 and 04-12, under the number
             // 00009101.
             EXPECT_EQ(Linhas(destino, linhasFornecedor.arg(QStringLiteral("'P0041','P0042'")), {QStringLiteral("0000000007")}),
                       (QStringList{QStringLiteral("P0041 AE- ST 00009101 2014-04-10"), QStringLiteral("P0042 AE- ST 00009101 2014-04-12")}));
             // RegistosConvertidos names the section that wrote each destination row; the AE-
             // lines of 00009101 all come from MOVPRODUTO_INCONSISTENCIA.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select distinct r.Seccao from RegistosConvertidos r join MovProduto p on "
                                                      "r.TabelaDestino='MovProduto' and r.NumRegistoDestino=p.NumRegisto "
                                                      "where p.Tipo='AE-' and p.Numero='00009101'")),
                       QStringList{QStringLiteral("MOVPRODUTO_INCONSISTENCIA")});
             // AE- takes stock out.
             EXPECT_EQ(Valor(destino, QStringLiteral("select AfectaStk from TabTipoMov where Codigo='AE-'")).toString(), QStringLiteral("E-"));
         }},
        {"(transfer 6100: one of 2013-05-06 with two lines, one of 2014-05-07)", [&] {
             // Transfer 6100 shows as 00006100: two lines on 2013-05-06, one on 2014-05-07.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select Data, count(*) from MovProduto where Numero='00006100' group by Data order by Data")),
                       (QStringList{QStringLiteral("2013-05-06 2"), QStringLiteral("2014-05-07 1")}));
         }},
        {"The run ends with \"Fim da Conversão das Tabelas Seleccionadas.\".", [&] {
             EXPECT_EQ(j.mensagens.back().texto, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
         }},
        {"A supplier's line at a VAT rate the target's table lacks (22 %) makes the program ask for the rate: answer 23. "
         "(The box, titled \"Iva Inexistente. Taxa 22\", asks \"Indique a Taxa de Iva\"; the line keeps its rate, under the "
         "target's VAT code of 23 %, and the report says so.)", [&] {
             // An ASSERT, so that index 1, the VAT box of the sequence checked above, exists.
             ASSERT_EQ(j.mensagens.size(), 3u);
             EXPECT_EQ(j.mensagens[1].titulo, QStringLiteral("Iva Inexistente. Taxa 22"));
             // The staging line at 22 %; an ASSERT stops this fact when it is missing.
             const QVariant linha = Valor(staging, QStringLiteral("select NumRegisto from ZDPR03 where Iva=22"));
             ASSERT_TRUE(linha.isValid());
             // The line keeps its rate, under the VAT code of the rate answered.
             const QString codigo = Valor(destino, QStringLiteral("select Codigo from TabIva where Taxa=23 and CompraVenda='C'")).toString();
             // RegistosConvertidos leads from that staging row to its FF product line: rate 22
             // kept, VAT code that of the 23 % purchase rate.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select p.IvaTaxa, p.IvaTabela from MovProduto p join RegistosConvertidos r on "
                                                      "r.TabelaDestino='MovProduto' and r.NumRegistoDestino=p.NumRegisto "
                                                      "where r.TabelaOrigem='ZDPR03' and r.NumRegistoOrigem=? and p.Aplic='FF'"),
                              {linha}),
                       QStringList{QStringLiteral("22 ") + codigo});
             // One report line records the answer given.
             EXPECT_EQ(noRelatorio("Taxa de Iva Inexistente 22 (Compras)-> respondida 23").size(), 1);
         }},
        // Rows 26 to 31.
        {"the opening balances of clients, suppliers, other creditors, products per warehouse, cash boxes and bank accounts, dated 2014-01-01", [&] {
             // Each query must yield exactly one distinct date, 2014-01-01.
             for (const char *sql : {"select distinct Data from MovCliente where ObservaExt='Saldo Inicial'",
                                     "select distinct Data from MovFornece where ObservaExt='Saldo Inicial'",
                                     "select distinct Data from MovProduto where Tipo='SPR'",
                                     "select distinct Data from MovCaixa where Tipo in ('SXD','SXC')",
                                     "select distinct Data from MovBanco where Tipo in ('SBD','SBC')"})
                 EXPECT_EQ(Linhas(destino, QString::fromLatin1(sql)), QStringList{QStringLiteral("2014-01-01")}) << sql;
         }},
        {"(\"Saldo Inicial não Lançado-> \")", [&] { EXPECT_FALSE(noRelatorio("Saldo Inicial não Lançado-> ").isEmpty()); }},
    });

    // 3. "Passo 4": the types the converted documents use.
    j.tabPagina->setCurrentIndex(3);
    // Pending events are handled before the list is read.
    QCoreApplication::processEvents();
    QStringList tipos;
    for (int i = 0; i < j.NumeroLinhasTiposMov(); ++i)
        tipos << j.TextoTiposMov(i, 0);
    // C01 comes from the client invoices, AE- from row 25.
    EXPECT_TRUE(tipos.contains(QStringLiteral("C01")) && tipos.contains(QStringLiteral("AE-"))) << tipos.join(QLatin1Char(' ')).toStdString();

    // 4. "Passo 5", in the order of its buttons.
    j.tabPagina->setCurrentIndex(4);
    // Cleared once: the facts below follow one another, so later checks read the last message.
    j.mensagens.clear();
    VerificaFactos({
        {"\"1ª Execução\" fills the empty fields of the converted rows (\"Verificação terminada.\")", [&] {
             QTest::mouseClick(j.cmdLimpaNulos, Qt::LeftButton);
             // The first button leaves exactly one box.
             EXPECT_EQ(textos(), QStringList{QStringLiteral("Verificação terminada.")});
         }},
        {"with the formula of the general settings (1 in the sample); the tab's label ends with \"Fim de Actualização do PMC\"", [&] {
             EXPECT_EQ(Valor(destino, QStringLiteral("select FormulaPrecoMedioCusto from ParamGeral")).toInt(), 1);
             QTest::mouseClick(j.cmdCalcularPMC, Qt::LeftButton);
             // Only the label's ending is checked, not the whole label.
             EXPECT_TRUE(j.lblStatusFinal->text().endsWith(QStringLiteral("Fim de Actualização do PMC"))) << j.lblStatusFinal->text().toStdString();
         }},
        {"the label ends with \"FIM de Calculo de preços\"", [&] {
             QTest::mouseClick(j.cmdCalculaPrecos, Qt::LeftButton);
             EXPECT_TRUE(j.lblStatusFinal->text().contains(QStringLiteral("FIM de Calculo de preços"))) << j.lblStatusFinal->text().toStdString();
         }},
        {"(\"Fim de Reordenação de Guias de Remessa\")", [&] {
             QTest::mouseClick(j.cmdAcertaGuiasRemessa, Qt::LeftButton);
             // The last box, the earlier ones of this step included in `textos()`.
             EXPECT_EQ(textos().last(), QStringLiteral("Fim de Reordenação de Guias de Remessa"));
         }},
    });

    // 5. "Passo 6".
    j.tabPagina->setCurrentIndex(5);
    j.mensagens.clear();
    QTest::mouseClick(j.cmdVerAtribCli, Qt::LeftButton);
    QTest::mouseClick(j.cmdVerAtribFor, Qt::LeftButton);
    // Neither check leaves a box.
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    GuardaImagem(j, QStringLiteral("leia-me-passo6.png"));
    VerificaFactos({
        {"(in the sample, client documents only: cash sales and a receipt, each with neither balance nor allocation; the "
         "suppliers' list stays empty)", [&] {
             // The suppliers' list is empty; the clients' holds more than one row.
             EXPECT_EQ(j.NumeroLinhasAtribuicoes(JanelaConversor::Terceiros::Fornecedores), 0);
             const int n = j.NumeroLinhasAtribuicoes(JanelaConversor::Terceiros::Clientes);
             EXPECT_GT(n, 1);
             QStringList especies;
             for (int i = 0; i < n; ++i) {
                 const auto c = JanelaConversor::Terceiros::Clientes;
                 // Columns 8 and 9 hold zero on every row: no balance, no allocation.
                 EXPECT_EQ(j.TextoAtribuicoes(c, i, 8).toDouble(), 0.0) << i;
                 EXPECT_EQ(j.TextoAtribuicoes(c, i, 9).toDouble(), 0.0) << i;
                 const QString especie = j.TextoAtribuicoes(c, i, 5);
                 if (!especies.contains(especie))
                     especies << especie;
             }
             especies.sort();
             // Exactly two distinct kinds, sorted.
             EXPECT_EQ(especies.join(QStringLiteral(", ")), QStringLiteral("Recibo (RC), Venda a Dinheiro com descrição"));
             // The numbers of the C03 rows listed (column 4 the type, column 6 the number) must
             // match exactly one C03 document: the one receipt.
             EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='C03' and Numero in (%1)").arg(
                                          [&] {
                                              QStringList r;
                                              for (int i = 0; i < n; ++i)
                                                  if (j.TextoAtribuicoes(JanelaConversor::Terceiros::Clientes, i, 4) == QLatin1String("C03"))
                                                      r << QLatin1Char('\'') + j.TextoAtribuicoes(JanelaConversor::Terceiros::Clientes, i, 6) + QLatin1Char('\'');
                                              return r.join(QLatin1Char(','));
                                          }())),
                       1);
         }},
        {"Select rows (or tick \"Todos\") and click the button below (\"Z Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0\") "
         "to give back their balance, their total, to the documents that have neither balance nor allocation.", [&] {
             // The record numbers of column 0 are kept before the update.
             QStringList registos;
             for (int i = 0; i < j.NumeroLinhasAtribuicoes(JanelaConversor::Terceiros::Clientes); ++i)
                 registos << j.TextoAtribuicoes(JanelaConversor::Terceiros::Clientes, i, 0);
             ASSERT_FALSE(registos.isEmpty());
             // Clicked near its left edge, at mid-height; the ASSERT confirms the box is ticked.
             QTest::mouseClick(j.chkAcertaAtribTodos_Cli, Qt::LeftButton, {}, QPoint(6, j.chkAcertaAtribTodos_Cli->height() / 2));
             ASSERT_TRUE(j.chkAcertaAtribTodos_Cli->isChecked());
             // The '&' of the shortcut is removed and the blanks simplified before comparing.
             EXPECT_EQ(j.cmdActSaldoCli->text().remove(QLatin1Char('&')).simplified(),
                       QStringLiteral("Z Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0"));
             QTest::mouseClick(j.cmdActSaldoCli, Qt::LeftButton);
             // Every listed row must now have SaldoDoc equal to TotalDoc to two decimals.
             EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"),
                             QStringLiteral("NumRegisto in (%1) and round(SaldoDoc - TotalDoc, 2) = 0").arg(registos.join(QLatin1Char(',')))),
                       registos.size());
             EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
         }},
    });

    // 6. and 7. The allocation tabs.
    const QString atribuicoes = QStringLiteral("select Tipo0, Num0, Data0, Tipo1, Num1, Data1 from Atribui where CliFor=? and Terceiro=? "
                                               "and NumRegisto > ? order by NumRegisto");
    // The highest Atribui NumRegisto (0 when the table is empty) is noted before the click, so the
    // rows returned are the allocations that click made for that side and party, in order; each
    // gives side 0's type, number and date, then side 1's.
    auto porAntiguidade = [&](int separador, QLineEdit *codigo, QPushButton *botao, const QString &cliFor, const QString &terceiro) {
        const int ultima = Valor(destino, QStringLiteral("select ifnull(max(NumRegisto), 0) from Atribui")).toInt();
        j.tabPagina->setCurrentIndex(separador);
        codigo->setText(terceiro);
        j.mensagens.clear();
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Processo Concluído")});
        return Linhas(destino, atribuicoes, {cliFor, terceiro, ultima});
    };
    VerificaFactos({
        {"type `0000000025` and click \"Efectuar Atribuições por antiguidade\": the client's receipt is allocated to its oldest "
         "open invoice; the tab's text area below lists each allocation made, and a box says \"Processo Concluído\"", [&] {
             const QStringList abertas = Linhas(destino, QStringLiteral("select Tipo, Numero, Data from MovCliente where Codigo='0000000025' "
                                                                        "and SaldoDoc > 0 and Tipo='C01' order by Data"));
             // Exactly one open receipt, and at least one open C01 invoice ordered oldest first.
             const QStringList recibos = Linhas(destino, QStringLiteral("select Tipo, Numero, Data from MovCliente where Codigo='0000000025' "
                                                                        "and SaldoDoc > 0 and Tipo='C03'"));
             ASSERT_FALSE(abertas.isEmpty());
             ASSERT_EQ(recibos.size(), 1);
             const QStringList feitas = porAntiguidade(6, j.txtClienteAtrib, j.cmdAtribuiIndirect, QStringLiteral("C"), QStringLiteral("0000000025"));
             ASSERT_FALSE(feitas.isEmpty());
             // The settling document on side 0, the one it settles on side 1.
             EXPECT_EQ(feitas.first(), recibos.first() + QLatin1Char(' ') + abertas.first());
             // The text area holds one line break per allocation made.
             EXPECT_EQ(j.txtRelatorioAtribui->toPlainText().count(QLatin1Char('\n')), feitas.size());
         }},
        {"the same for supplier `0000000006`, whose payment on account goes to its oldest open document: its opening balance "
         "(SFC nº 18 of 2014-01-01, written by row 27), which is older than its open invoice", [&] {
             // The last column is 1 for a row written by section ZDFR02: here only the opening
             // balance.
             EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Numero, Data, NumRegisto in (select NumRegistoDestino from "
                                                      "RegistosConvertidos where Seccao='ZDFR02' and TabelaDestino='MovFornece') "
                                                      "from MovFornece where Codigo='0000000006' and SaldoDoc > 0 order by Data")),
                       (QStringList{QStringLiteral("SFC 00000018 2014-01-01 1"), QStringLiteral("F01 00000105 2014-10-06 0"),
                                    QStringLiteral("F03 00000054 2014-10-30 0")}))
                 << "an open invoice and a payment on account after the opening balance";
             const QStringList feitas = porAntiguidade(7, j.txtForneceAtrib, j.cmdAtribuiIndirectFOR, QStringLiteral("F"), QStringLiteral("0000000006"));
             // One allocation, the payment on account to the 2014-01-01 opening balance rather
             // than to the F01 invoice of 2014-10-06.
             EXPECT_EQ(feitas, QStringList{QStringLiteral("F03 00000054 2014-10-30 SFC 00000018 2014-01-01")});
             GuardaImagem(j, QStringLiteral("leia-me-atribuicoes-fornecedores.png"));
         }},
    });
}

} // namespace
