/*
 * Tests the allocation check for clients and suppliers, and the balance reset that follows it,
 * against a test database and a fake window. Doc fills MovCliente or MovFornece and Atrib fills
 * the allocation table. VerificaAtribuicoesClientes or VerificaAtribuicoesFornecedores then
 * rebuilds its own half of janela.atribuicoes. ActualizaSaldoDocClientes and
 * ActualizaSaldoDocFornecedores act only on rows that a check listed, so the reset fixture runs
 * both checks in SetUp. Most tests also expect no message and cursorEspera back at 0.
 */
#include "ApoioAtribuicoes.h"

#include "allocations/Atribuicoes.h"
#include "allocations/ComandosAtribuicoes.h"

namespace {

using Terceiros = JanelaConversor::Terceiros;

// The cases fix the rules. Spaces anywhere are dropped ("1 2 3" gives "123"). Reading stops at the
// first character that cannot continue a number ("12abc" gives "12", "1.2.3" gives "1.2", "1e3"
// and "1,5" give "1"). A leading "+" is dropped and a bare point gains a 0 ("+.25" gives "0.25").
// Text with no digit, such as "", "." or "--1", gives "0".
TEST(LeituraDeCelulas, ParteNumericaComoONumeroQueACelulaMostra)
{
    const std::pair<const char *, const char *> casos[] = {
        {"0", "0"},       {"", "0"},         {"  12.50 ", "12.50"}, {"0.5", "0.5"}, {"-3", "-3"},
        {"+.25", "0.25"}, {"1 2 3", "123"},  {"12abc", "12"},      {"abc", "0"},   {"1.2.3", "1.2"},
        {"--1", "0"},     {"- 7.0", "-7.0"}, {"1e3", "1"},         {".", "0"},     {"1,5", "1"},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(ParteNumerica(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
}

// Zero is judged on the numeric part. Text with no number, such as "x" or "", counts as zero, and
// so does "-0.000". Any nonzero digit, even "0.0001", does not.
TEST(LeituraDeCelulas, SoOZeroQualifica)
{
    const std::pair<const char *, bool> casos[] = {
        {"0", true}, {"", true}, {"-0.000", true}, {" 0 ", true}, {"0.5", false}, {"0.0001", false}, {"-1", false}, {"x", true},
    };
    for (const auto &[texto, zero] : casos)
        EXPECT_EQ(LidoComoZero(QString::fromUtf8(texto)), zero) << texto;
}

// The base SetUp runs first so the database exists before FAC and REC are added. Those two types
// give listed rows their "Factura" and "Recibo" description cells.
class VerificacaoAtribuicoes : public ServidorAtribuicoes {
protected:
    void SetUp() override
    {
        ServidorAtribuicoes::SetUp();
        Tipo(QStringLiteral("FAC"), QStringLiteral("Factura"));
        Tipo(QStringLiteral("REC"), QStringLiteral("Recibo"));
    }
    // The "Número" cell of every listed row.
    QStringList Numeros(Terceiros lado) const
    {
        QStringList r;
        for (int i = 0; i < janela.NumeroLinhasAtribuicoes(lado); ++i)
            r << janela.TextoAtribuicoes(lado, i, ColunaAtrib::Numero);
        return r;
    }
    // Returned by reference so tests can set the list's selection and its all-rows flag, and read
    // its focus and selection counts.
    JanelaFalsa::ListaAtribuicoes &Lista(Terceiros lado) { return janela.Atribuicoes(lado); }
};

// A client document of CLI1 with its allocations; which documents the check lists.
struct Alocacao {
    // Only "C" together with the document's own client, CLI1, makes an allocation count in these
    // cases.
    const char *cliFor, *terceiro;
    int lado; // the side that names the document: 0 or 1
    // The date given to the client document's side of the allocation. The amount counts only when
    // it equals the document's date, 2014-03-01.
    const char *data;
    const char *valor;
};

// One case: the document's effect, type, total and balance (nullptr stores NULL), its allocations,
// and whether the check must list it.
struct CasoVerificacao {
    const char *nome;
    const char *afecta; // nullptr: Null
    const char *tipo;
    const char *total, *saldo;
    std::vector<Alocacao> atribuicoes;
    bool listado;
};

void PrintTo(const CasoVerificacao &c, std::ostream *os)
{
    *os << c.nome;
}

class Verificacao : public VerificacaoAtribuicoes, public ::testing::WithParamInterface<CasoVerificacao> {};

TEST_P(Verificacao, ListaOsDocumentosEmDesacordo)
{
    const CasoVerificacao &c = GetParam();
    const QString data = QStringLiteral("2014-03-01");
    // Every case uses the same CLI1 document, number 00000001 dated 2014-03-01, so each allocation
    // below can name it.
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QLatin1String(c.tipo), QStringLiteral("00000001"), data,
        c.afecta ? QVariant(QLatin1String(c.afecta)) : QVariant(), c.total, c.saldo);
    for (const Alocacao &a : c.atribuicoes) {
        const QString dataDoc = QLatin1String(a.data);
        // Side 0 writes the client document first and receipt REC 00000009 second; side 1 swaps
        // them. The check must therefore find the document on either side of an allocation.
        if (a.lado == 0)
            Atrib(QLatin1String(a.cliFor), QLatin1String(a.terceiro), QLatin1String(c.tipo), QStringLiteral("00000001"), dataDoc,
                  QStringLiteral("REC"), QStringLiteral("00000009"), data, a.valor);
        else
            Atrib(QLatin1String(a.cliFor), QLatin1String(a.terceiro), QStringLiteral("REC"), QStringLiteral("00000009"), data,
                  QLatin1String(c.tipo), QStringLiteral("00000001"), dataDoc, a.valor);
    }

    VerificaAtribuicoesClientes();

    // One row when the document is listed, none otherwise; a clean run also shows no message and
    // leaves cursorEspera at 0.
    EXPECT_EQ(janela.NumeroLinhasAtribuicoes(Terceiros::Clientes), c.listado ? 1 : 0);
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(janela.cursorEspera, 0);
}

// The cases expect a document to be listed only when all of these hold: its effect is D+ or C+,
// its type exists, total and balance are both non-NULL and differ, and total minus balance differs
// from the sum of its matching allocations. NA, S+, S- and NULL effects are never listed. Example:
// AtribuidoAMenos has 100 - 40 = 60 against 50 allocated, so it is listed. AtribuidoNosDoisLados
// has 100 - 0 = 100 against 70 + 30 from both sides, so it is not.
INSTANTIATE_TEST_SUITE_P(
    Casos, Verificacao,
    ::testing::Values(
        CasoVerificacao{"SemAtribuicoesSaldado", "D+", "FAC", "100", "40", {}, true},
        CasoVerificacao{"SemAtribuicoesPorSaldar", "D+", "FAC", "100", "100", {}, false},
        CasoVerificacao{"SaldoIgualAoTotalNuncaListado", "D+", "FAC", "100", "100", {{"C", "CLI1", 1, "2014-03-01", "30"}}, false},
        CasoVerificacao{"AtribuidoNoLado0", "D+", "FAC", "100", "40", {{"C", "CLI1", 0, "2014-03-01", "60"}}, false},
        CasoVerificacao{"AtribuidoNosDoisLados", "C+", "REC", "100", "0",
                        {{"C", "CLI1", 0, "2014-03-01", "70"}, {"C", "CLI1", 1, "2014-03-01", "30"}}, false},
        CasoVerificacao{"AtribuidoAMenos", "D+", "FAC", "100", "40", {{"C", "CLI1", 1, "2014-03-01", "50"}}, true},
        // In doubles 0.3 + 0.6 is not 1 - 0.1.
        CasoVerificacao{"SomaDeDecimaisSemDesvio", "D+", "FAC", "1", "0.1",
                        {{"C", "CLI1", 1, "2014-03-01", "0.3"}, {"C", "CLI1", 1, "2014-03-01", "0.6"}}, false},
        CasoVerificacao{"DiferencaNaQuartaCasa", "D+", "FAC", "1", "0.7", {{"C", "CLI1", 1, "2014-03-01", "0.2999"}}, true},
        CasoVerificacao{"AtribuicaoDeOutroTerceiro", "D+", "FAC", "100", "40", {{"C", "CLI2", 1, "2014-03-01", "60"}}, true},
        CasoVerificacao{"AtribuicaoDeFornecedor", "D+", "FAC", "100", "40", {{"F", "CLI1", 1, "2014-03-01", "60"}}, true},
        CasoVerificacao{"AtribuicaoDeOutraData", "D+", "FAC", "100", "40", {{"C", "CLI1", 1, "2014-03-02", "60"}}, true},
        CasoVerificacao{"AfectaNA", "NA", "FAC", "100", "40", {}, false},
        CasoVerificacao{"AfectaS+", "S+", "FAC", "100", "40", {}, false},
        CasoVerificacao{"AfectaS-", "S-", "FAC", "100", "40", {}, false},
        CasoVerificacao{"AfectaNulo", nullptr, "FAC", "100", "40", {}, false},
        CasoVerificacao{"TipoInexistente", "D+", "ZZZ", "100", "40", {}, false},
        CasoVerificacao{"TotalNulo", "D+", "FAC", nullptr, "40", {}, false},
        CasoVerificacao{"SaldoNulo", "D+", "FAC", "100", nullptr, {}, false}),
    [](const ::testing::TestParamInfo<CasoVerificacao> &i) {
        // GoogleTest parameter names may hold only letters, digits and underscores. So '+' becomes
        // 'M' and '-' becomes 'm', and "AfectaS+" is named "AfectaSM".
        std::string n = i.param.nome;
        for (char &ch : n)
            if (ch == '+')
                ch = 'M';
            else if (ch == '-')
                ch = 'm';
        return n;
    });

TEST_F(VerificacaoAtribuicoes, CelulasEOrdemDasLinhas)
{
    const qint64 b = Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI2"), QStringLiteral("FAC"), QStringLiteral("00000003"),
                         QStringLiteral("2014-01-05"), QStringLiteral("D+"), "1250.5", "0");
    const qint64 a = Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"),
                         QStringLiteral("2014-02-01"), QStringLiteral("C+"), "80", "12.3456");
    // Doc returns the record number shown in the first cell. This document is inserted right after
    // a, so it gets a + 1.
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"),
        QStringLiteral("2014-02-01"), QStringLiteral("D-"), "10", "0");
    // The allocation names FAC 00000003 on its second side with that document's date, 2014-01-05,
    // so 1000 counts for b. Since 1250.5 - 0 still differs from 1000, b is listed.
    Atrib(QStringLiteral("C"), QStringLiteral("CLI2"), QStringLiteral("REC"), QStringLiteral("00000008"), QStringLiteral("2014-01-07"),
          QStringLiteral("FAC"), QStringLiteral("00000003"), QStringLiteral("2014-01-05"), "1000");
    // Both lists are filled beforehand so the test can show that the client check replaces its own
    // list and leaves the supplier list as it was.
    janela.atribuicoes[0].linhas = {{QStringLiteral("antiga")}};
    janela.atribuicoes[1].linhas = {{QStringLiteral("dos fornecedores")}};

    VerificaAtribuicoesClientes();

    // By code, date and number; amounts as plain decimal text.
    const std::vector<QStringList> esperado{
        {QString::number(a + 1), "CLI1", "Nome de CLI1", "2014-02-01", "FAC", "Factura", "00000001", "10", "0", "0"},
        {QString::number(a), "CLI1", "Nome de CLI1", "2014-02-01", "REC", "Recibo", "00000002", "80", "12.3456", "0"},
        {QString::number(b), "CLI2", "Nome de CLI2", "2014-01-05", "FAC", "Factura", "00000003", "1250.5", "0", "1000"},
    };
    // Cells: record number, code, name, date, type, type description, number, total, balance and
    // allocated sum. a (80 - 12.3456 = 67.6544 against 0) and the D- document (10 against 0) are
    // listed with nothing allocated.
    EXPECT_EQ(janela.atribuicoes[0].linhas, esperado);
    // The other half's list is not touched.
    EXPECT_EQ(janela.atribuicoes[1].linhas, std::vector<QStringList>{{QStringLiteral("dos fornecedores")}});
}

TEST_F(VerificacaoAtribuicoes, FornecedoresComONumeroDoFornecedor)
{
    // Supplier documents take a ninth Doc argument, which the check shows as the last cell. NULL
    // there shows as empty text.
    const qint64 a = Doc(QStringLiteral("MovFornece"), QStringLiteral("F1"), QStringLiteral("FAC"), QStringLiteral("00000004"),
                         QStringLiteral("2014-02-01"), QStringLiteral("C+"), "50", "0", QStringLiteral("FT 2014/77"));
    const qint64 b = Doc(QStringLiteral("MovFornece"), QStringLiteral("F2"), QStringLiteral("FAC"), QStringLiteral("00000005"),
                         QStringLiteral("2014-02-01"), QStringLiteral("C+"), "50", "0", QVariant());
    // A client allocation naming the same key does not count for the supplier.
    Atrib(QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("REC"), QStringLiteral("1"), QStringLiteral("2014-02-01"),
          QStringLiteral("FAC"), QStringLiteral("00000004"), QStringLiteral("2014-02-01"), "50");
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"),
        QStringLiteral("2014-02-01"), QStringLiteral("D+"), "10", "0");

    VerificaAtribuicoesFornecedores();

    const std::vector<QStringList> esperado{
        {QString::number(a), "F1", "Nome de F1", "2014-02-01", "FAC", "Factura", "00000004", "50", "0", "0", "FT 2014/77"},
        {QString::number(b), "F2", "Nome de F2", "2014-02-01", "FAC", "Factura", "00000005", "50", "0", "0", ""},
    };
    EXPECT_EQ(janela.atribuicoes[1].linhas, esperado);
    // A client document exists, yet the supplier check leaves the client list empty.
    EXPECT_TRUE(janela.atribuicoes[0].linhas.empty());
    EXPECT_TRUE(janela.mensagens.empty());
}

// A database name that cannot be opened stops the check before the list is cleared. The old row
// stays, and one connection-failure message is shown.
TEST_F(VerificacaoAtribuicoes, LigacaoFalhadaDeixaALista)
{
    janela.atribuicoes[0].linhas = {{QStringLiteral("antiga")}};
    janela.baseDados = QStringLiteral("NaoExiste");
    VerificaAtribuicoesClientes();
    EXPECT_EQ(janela.atribuicoes[0].linhas.size(), 1u);
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(VerificacaoAtribuicoes, ErroDaBaseDeDadosEMostrado)
{
    // Dropping the allocation table makes the check's query fail. The error message names the
    // table, and cursorEspera still returns to 0.
    destino.Executa(QStringLiteral("drop table Atribui"));
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("1"),
        QStringLiteral("2014-02-01"), QStringLiteral("D+"), "10", "0");
    VerificaAtribuicoesClientes();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("Atribui"))) << janela.mensagens[0].texto.toStdString();
    EXPECT_EQ(janela.cursorEspera, 0);
}

// The reset: which rows qualify, the selected one or every one.
class ReposicaoSaldos : public VerificacaoAtribuicoes {
protected:
    // Three client documents settled without allocation and one with; then the check.
    void SetUp() override
    {
        VerificacaoAtribuicoes::SetUp();
        // All four documents have total 100 and balance 0. The first three have nothing allocated,
        // so 100 differs from 0 and they are listed. The fourth has 30 allocated and is listed
        // because 100 differs from 30.
        for (const char *n : {"00000001", "00000002", "00000003"})
            docs.push_back(Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QLatin1String(n),
                               QStringLiteral("2014-01-01"), QStringLiteral("D+"), "100", "0"));
        docs.push_back(Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000004"),
                           QStringLiteral("2014-01-01"), QStringLiteral("D+"), "100", "0"));
        Atrib(QStringLiteral("C"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("1"), QStringLiteral("2014-01-01"),
              QStringLiteral("FAC"), QStringLiteral("00000004"), QStringLiteral("2014-01-01"), "30");
        // One settled supplier document with total 70, so the supplier list has a single row.
        fornecedor = Doc(QStringLiteral("MovFornece"), QStringLiteral("F1"), QStringLiteral("FAC"), QStringLiteral("00000001"),
                         QStringLiteral("2014-01-01"), QStringLiteral("C+"), "70", "0", QStringLiteral("A1"));
        VerificaAtribuicoesClientes();
        VerificaAtribuicoesFornecedores();
        ASSERT_EQ(Numeros(Terceiros::Clientes), (QStringList{"00000001", "00000002", "00000003", "00000004"}));
        ASSERT_EQ(janela.NumeroLinhasAtribuicoes(Terceiros::Fornecedores), 1);
    }
    // Balances read back from the database in record order, to compare with the list's SaldoDoc
    // cells.
    QStringList Saldos()
    {
        QStringList r;
        for (qint64 d : docs)
            r << Saldo(QStringLiteral("MovCliente"), d);
        return r;
    }
    QStringList CelulasSaldo()
    {
        QStringList r;
        for (int i = 0; i < janela.NumeroLinhasAtribuicoes(Terceiros::Clientes); ++i)
            r << janela.TextoAtribuicoes(Terceiros::Clientes, i, ColunaAtrib::SaldoDoc);
        return r;
    }
    std::vector<qint64> docs;
    qint64 fornecedor = 0;
};

TEST_F(ReposicaoSaldos, LinhaSeleccionada)
{
    // Row 1 (00000002) qualifies: its balance cell reads 0 and nothing is allocated to it. Its
    // balance is set back to its total, 100, both in the database and in the cell, and the list
    // gets focus once.
    Lista(Terceiros::Clientes).seleccionada = 1;
    ActualizaSaldoDocClientes();
    EXPECT_EQ(Saldos(), (QStringList{"0", "100", "0", "0"}));
    EXPECT_EQ(CelulasSaldo(), (QStringList{"0", "100", "0", "0"}));
    EXPECT_EQ(Lista(Terceiros::Clientes).focos, 1);

    // The row no longer qualifies; a new check no longer lists its document.
    ActualizaSaldoDocClientes();
    EXPECT_EQ(Saldos(), (QStringList{"0", "100", "0", "0"}));
    VerificaAtribuicoesClientes();
    EXPECT_EQ(Numeros(Terceiros::Clientes), (QStringList{"00000001", "00000003", "00000004"}));
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(ReposicaoSaldos, LinhaQueNaoQualificaOuNenhumaSeleccionada)
{
    // Row 3 is 00000004, which has 30 allocated, and -1 selects nothing, so neither call resets a
    // balance. Each call still gives focus, which makes 3 with the call below.
    for (int linha : {3, -1}) {
        Lista(Terceiros::Clientes).seleccionada = linha;
        ActualizaSaldoDocClientes();
    }
    // A cell that reads 0.5 is not 0.
    janela.DefineTextoAtribuicoes(Terceiros::Clientes, 0, ColunaAtrib::SaldoDoc, QStringLiteral("0.5"));
    Lista(Terceiros::Clientes).seleccionada = 0;
    ActualizaSaldoDocClientes();
    EXPECT_EQ(Saldos(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(Lista(Terceiros::Clientes).focos, 3);
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(ReposicaoSaldos, TodosRepoeCadaLinhaQueQualifica)
{
    // With the all-rows flag, each qualifying row (0, 1 and 2) is selected in turn and reset. The
    // fourth row, which has an allocation, is skipped, and the window processes events once per
    // reset row.
    Lista(Terceiros::Clientes).todos = true;
    ActualizaSaldoDocClientes();
    EXPECT_EQ(Saldos(), (QStringList{"100", "100", "100", "0"}));
    EXPECT_EQ(CelulasSaldo(), (QStringList{"100", "100", "100", "0"}));
    EXPECT_EQ(Lista(Terceiros::Clientes).seleccoes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(janela.eventosProcessados, 3);
    // The clients' box does not reach the suppliers' half.
    Lista(Terceiros::Fornecedores).seleccionada = -1;
    ActualizaSaldoDocFornecedores();
    EXPECT_EQ(Saldo(QStringLiteral("MovFornece"), fornecedor), QStringLiteral("0"));
}

TEST_F(ReposicaoSaldos, TodosDosFornecedoresSemCederAJanela)
{
    // The supplier half resets its one row to 70 but processes no window events, and the client
    // balances stay 0.
    Lista(Terceiros::Fornecedores).todos = true;
    ActualizaSaldoDocFornecedores();
    EXPECT_EQ(Saldo(QStringLiteral("MovFornece"), fornecedor), QStringLiteral("70"));
    EXPECT_EQ(janela.TextoAtribuicoes(Terceiros::Fornecedores, 0, ColunaAtrib::SaldoDoc), QStringLiteral("70"));
    EXPECT_EQ(janela.eventosProcessados, 0);
    EXPECT_EQ(Saldos(), (QStringList{"0", "0", "0", "0"}));
}

TEST_F(ReposicaoSaldos, ListaVaziaNaoFazNada)
{
    // With the list cleared there is no row to act on, and focus is not given either.
    janela.LimpaAtribuicoes(Terceiros::Clientes);
    Lista(Terceiros::Clientes).todos = true;
    ActualizaSaldoDocClientes();
    EXPECT_EQ(Lista(Terceiros::Clientes).focos, 0);
    EXPECT_EQ(Saldos(), (QStringList{"0", "0", "0", "0"}));
}

TEST_F(ReposicaoSaldos, TodosComLigacaoFalhadaSaltaCadaLinha)
{
    // While the connection fails, each of the three qualifying rows gives its own message and is
    // skipped. No cell or balance changes, and focus is given once.
    Lista(Terceiros::Clientes).todos = true;
    janela.baseDados = QStringLiteral("NaoExiste");
    ActualizaSaldoDocClientes();
    EXPECT_EQ(janela.mensagens.size(), 3u);
    EXPECT_EQ(CelulasSaldo(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(Saldos(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(Lista(Terceiros::Clientes).focos, 1);
}

} // namespace
