// A company whose files hold one of each source value that must neither stop
// the run, nor pass unseen, nor change another row, converted through the
// real window (the staging copy, then rows 1 to 31 in one run) beside the
// same company without them.
#include "AplicacaoTeste.h"
#include "support/Fotografia.h"
#include "Reconciliacao.h"

#include "EmpresaExemplo.h"
#include "GeradorExemplo.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const QString Base = QStringLiteral("Orvan01");

QString U(const char *texto) { return QString::fromUtf8(texto); }

// What one company's conversion left.
struct Conversao {
    QString relatorioCopia; // the report of "Passo 2"
    QString relatorio;      // of "Passo 3"
    QStringList titulosPerguntas;
    Fotografia fotografia;
    QStringList perdidas; // staging rows neither converted, nor named, nor left out by rule
    QStringList precosEntradaZero; // of the product whose one movement is an entry of nothing
    QStringList linhasDosValores;  // Codigo/Ano/CliFor of the added documents' lines, sorted
};

class ConversaoValoresInvalidos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        janela = AbreJanela();
        ASSERT_TRUE(janela);
    }

    // The company generated into a folder of its own, copied ("Passo 2") and
    // converted, rows 1 to 31 in one run ("Passo 3"), the VAT questions
    // answered in turn.
    void Converte(bool valoresInvalidos, const std::deque<QString> &respostasIva, Conversao &c)
    {
        const QString nome = valoresInvalidos ? QStringLiteral("invalidos") : QStringLiteral("ordinaria");
        const QString dbf = pasta.filePath(nome + QStringLiteral("/dbf"));
        const QString servidor = pasta.filePath(nome + QStringLiteral("/servidor"));
        EmpresaExemplo empresa;
        empresa.clientes = 100;
        empresa.fornecedores = 30;
        empresa.outrosCredores = 6;
        empresa.produtos = 100;
        empresa.valoresInvalidos = valoresInvalidos;
        empresa.Gera(dbf, servidor, Base);

        JanelaTeste &j = *janela;
        j.tabPagina->setCurrentIndex(1);
        j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + servidor);
        j.txtDestinoBD->setText(Base);
        j.txtCaminho->setPlainText(dbf);
        j.mensagens.clear();
        QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
        ASSERT_FALSE(j.mensagens.empty());
        ASSERT_EQ(j.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));
        c.relatorioCopia = j.Relatorio();

        j.tabPagina->setCurrentIndex(2);
        ASSERT_EQ(j.lvwTabelas->topLevelItemCount(), 31);
        for (int i = 0; i < 31; ++i)
            j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
        j.chkDeleteTabDetino->setChecked(false);
        j.mensagens.clear();
        j.respostas = {true};
        j.respostasTexto = respostasIva;
        QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
        QStringList vistas;
        for (const auto &m : j.mensagens) {
            vistas << m.texto;
            EXPECT_NE(m.icone, JanelaConversor::Icone::Erro) << m.texto.toStdString();
            if (m.texto == QLatin1String("Indique a Taxa de Iva"))
                c.titulosPerguntas << m.titulo;
        }
        ASSERT_FALSE(j.mensagens.empty());
        EXPECT_EQ(j.mensagens.back().texto, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."))
            << vistas.join(QLatin1Char('\n')).toStdString();
        c.relatorio = j.Relatorio();

        Ligacao destino, staging;
        destino.Abre(QStringLiteral("sqlite:") + servidor, Base, QStringLiteral("sa"), QString(), 30, 15);
        staging.Abre(QStringLiteral("sqlite:") + servidor, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
        c.fotografia = Fotografa(destino);
        for (const RegraMovimentos &regra : RegrasMovimentos())
            c.perdidas << ReconciliaMovimentos(staging, regra, c.relatorio).perdidas;
        for (const RegraSaldos &regra : RegrasSaldos())
            c.perdidas << ReconciliaSaldos(staging, destino, regra, c.relatorio).perdidas;
        {
            Registos p;
            p.Abre(destino,
                   QStringLiteral("select UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto from Produtos where Codigo=?"),
                   Registos::Modo::Leitura, {exemplo::CodigoProdutoEntradaZero()});
            for (int i = 0; !p.Fim() && i < p.NumeroCampos(); ++i)
                c.precosEntradaZero << p.Valor(i).toString();
            // The main rows (a stock companion's ProdDiversos is empty).
            Registos l;
            l.Abre(destino, U("select Codigo || '/' || Ano || '/' || CliFor from MovProduto where Descricao like "
                              "'Valor inválido - %' and ProdDiversos<>'' order by 1"));
            for (; !l.Fim(); l.MoveSeguinte())
                c.linhasDosValores << l.Valor(0).toString();
        }
        destino.Fecha();
        staging.Fecha();
    }

    QTemporaryDir pasta;
    JanelaAberta<JanelaTeste> janela;
};

// Whether a row of the target comes from one of the added values: their
// document numbers, their lines' description, their bank account.
bool DosValoresInvalidos(const QString &linha)
{
    static const char *const marcas[] = {"Numero=123456789|", "Numero=00009001|", "Numero=00009004|",
                                         "Numero=00009005|", "NumeroFor=9001|", "NumeroFor=9002|",
                                         "Descricao=Valor inválido - ", "Conta=301|"};
    return std::any_of(std::begin(marcas), std::end(marcas),
                       [&](const char *m) { return linha.contains(QString::fromUtf8(m)); });
}

TEST_F(ConversaoValoresInvalidos, ConvertidosOuNomeadosSemMudarOutraLinha)
{
    Conversao ordinaria, invalidos;
    // The supplier's 22 % is the ordinary company's one missing rate; the
    // other asks first for the 7 % of two client lines.
    Converte(false, {U("23")}, ordinaria);
    Converte(true, {U("6"), U("23")}, invalidos);

    // Nothing lost that the ordinary company does not lose.
    EXPECT_EQ(invalidos.perdidas.join(QLatin1Char('\n')).toStdString(), ordinaria.perdidas.join(QLatin1Char('\n')).toStdString());

    // No other row changes; the added ones are those of the values.
    std::map<QString, int> acrescentadas;
    for (const auto &[tabela, linhas] : ordinaria.fotografia) {
        SCOPED_TRACE(tabela.toStdString());
        const QStringList &outra = invalidos.fotografia.at(tabela);
        const QStringList mudadas = Diferenca(linhas, outra);
        EXPECT_TRUE(mudadas.isEmpty()) << "changed or lost:\n" << Amostra(mudadas).toStdString();
        const QStringList novas = Diferenca(outra, linhas);
        for (const QString &l : novas)
            EXPECT_TRUE(DosValoresInvalidos(l)) << l.toStdString();
        acrescentadas[tabela] = static_cast<int>(novas.size());
    }
    // Client invoices 123456789, 9001 twice, 9004 and 9005 with their lines
    // and stock companions (9004 without its long-coded product's line); the
    // supplier's two 9001 and its 9002 with theirs; the bank opening balance.
    EXPECT_EQ(acrescentadas[U("MovCliente")], 5);
    EXPECT_EQ(acrescentadas[U("MovFornece")], 3);
    EXPECT_EQ(acrescentadas[U("MovProduto")], 12 + 8);
    EXPECT_EQ(acrescentadas[U("MovBanco")], 1);
    EXPECT_EQ(acrescentadas[U("Atribui")], 0);

    // Each value, as the report names it.
    const QString &r = invalidos.relatorio;
    EXPECT_TRUE(invalidos.relatorioCopia.contains(U("Data Inválida (copiada sem data)-> ZdCl03.dbf, registo ")));
    EXPECT_TRUE(invalidos.relatorioCopia.contains(U(", campo DATA: \"20141332\"")));
    EXPECT_TRUE(invalidos.relatorioCopia.contains(U("Data Inválida (copiada sem data)-> ZdPr03.dbf, registo ")));
    EXPECT_TRUE(r.contains(U(" Doc nº 123456789 Dt: 2014-06-10 (o número tem mais de 8 caracteres)"))) << r.toStdString();
    EXPECT_TRUE(r.contains(U("Documento sem Data-> 32 nº 00009002 (ZdCl03, NumRegisto ")));
    EXPECT_TRUE(r.contains(U("Código com mais de 20 caracteres (Clientes.Codigo)-> ") + exemplo::CodigoClienteLongo()));
    EXPECT_TRUE(r.contains(U("Código com mais de 20 caracteres (Produtos.Codigo)-> ") + exemplo::CodigoProdutoLongo()));
    EXPECT_TRUE(r.contains(U("Código com mais de 20 caracteres (MovCliente.Codigo)-> ") + exemplo::CodigoClienteLongo()));
    EXPECT_TRUE(r.contains(U("Código com mais de 20 caracteres (MovProduto.Codigo)-> ") + exemplo::CodigoProdutoLongo()));
    EXPECT_TRUE(r.contains(U("Saldo Inicial não Lançado-> Cliente ") + exemplo::CodigoClienteLongo()));
    EXPECT_TRUE(r.contains(U("Saldo Inicial não Lançado-> Produto ") + exemplo::CodigoProdutoLongo()));
    EXPECT_FALSE(r.contains(U("Conta 301 do Banco 01 inexistente")));
    EXPECT_TRUE(r.contains(U("Taxa de Iva Inexistente 7 (Vendas)-> respondida 6, Tabela de Iva 25 no resto da conversão")));
    // The price whose VAT leaves the money range: its document is left
    // unconverted and named, and the run went on.
    const QStringList foraDoIntervalo = r.split(U("\r\n")).filter(U("Registo não Convertido-> Capacidade excedida: 500000000000000 * 23"));
    EXPECT_FALSE(foraDoIntervalo.filter(U("(ZdCl03, NumRegisto ")).isEmpty()) << r.toStdString();
    // Nothing of the program's own said in English.
    for (const char *ingles : {"Overflow", "Type mismatch", "Invalid use of Null", "Subscript out of range"})
        EXPECT_FALSE(r.contains(U(ingles)) || invalidos.relatorioCopia.contains(U(ingles))) << ingles;

    // One question per missing rate and run.
    EXPECT_EQ(ordinaria.titulosPerguntas, QStringList{U("Iva Inexistente. Taxa 22")});
    EXPECT_EQ(invalidos.titulosPerguntas, (QStringList{U("Iva Inexistente. Taxa 7"), U("Iva Inexistente. Taxa 22")}));

    // Each added document has exactly its own lines: the same client's, and
    // the same supplier's, number 9001 of 2012 and of 2014 included; the line
    // of the long product code is not posted.
    EXPECT_EQ(invalidos.linhasDosValores,
              (QStringList{U("P0010/2014/C"), U("P0011/2012/C"), U("P0011/2012/F"), U("P0012/2014/C"), U("P0012/2014/F"),
                           U("P0015/2014/C"), U("P0016/2014/C"), U("P0017/2014/C"), U("P0021/2014/F"),
                           U("P9999/2014/F")}));

    // The entry of nothing, posted as a stock entry, left its product's prices
    // as the master conversion set them.
    EXPECT_EQ(invalidos.precosEntradaZero, (QStringList{U("10"), U("10.5"), U("9.8")}));
    const QStringList &produtos = invalidos.fotografia.at(U("MovProduto"));
    EXPECT_EQ(std::count_if(produtos.begin(), produtos.end(),
                            [](const QString &l) {
                                return l.startsWith(U("Codigo=P9999|")) && l.contains(U("|QuantNormal=0|"))
                                       && l.contains(U("|AfectaStk=E"));
                            }),
              2) // the invoice line and its stock companion
        << Amostra(produtos.filter(U("Codigo=P9999|"))).toStdString();
}

} // namespace
