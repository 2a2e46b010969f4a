/*
 * Tests for posting one client or supplier document row through LancaMovCliente and
 * LancaMovFornece. The fixture fills the VAT tables by side (V for clients, C for suppliers), two
 * movement types with number series, and clients and suppliers with and without data. Cliente and
 * Fornecedor turn a Chamada into the long argument list and make the call. Each test then reads
 * the last row of MovCliente or MovFornece and compares named columns. It also checks the window's
 * report, the questions asked and the type's UltNumero.
 */
#include "db/Ligacao.h"
#include "posting/LancaMovTerceiro.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <array>
#include <vector>

namespace {

// Literals such as "Armazéns" and "Apóstrofo" are UTF-8 in the source, so they are converted this
// way to compare equal to the text read back from the database.
QString U(const char *texto) { return QString::fromUtf8(texto); }

// The arguments of one call, with the values of an ordinary document.
struct Chamada {
    // C001 exists with a contribuinte, PagaComo CH and Pais ES, so the lookup cases have data to
    // take.
    const char *codigo = "C001";
    const char *contribuinte = "";
    const char *pagaComo = "NU";
    std::array<const char *, 4> valores{"0", "0", "0", "0"};
    std::array<const char *, 4> ivas{"0", "0", "0", "0"};
    const char *total = "100";
    const char *saldo = "100";
    bool proprio = false;
    const char *tipo = "FT1";
    // One past FT1's series "00000041" set in SetUp, so a default call moves the series forward by
    // one.
    const char *numero = "00000042";
};

// Each test starts from the same tables, because SetUp runs again for every test.
class LancaMovTerceiroTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Rates are keyed by side, so the same rate 23 is table 03 for sales and 13 for purchases.
        // Rates such as 17 exist on neither side, which lets a band match no table.
        const struct { const char *codigo, *lado, *taxa; } tabelas[] = {
            {"03", "V", "23"}, {"02", "V", "13"}, {"01", "V", "6"}, {"04", "V", "4"}, {"07", "V", "0"},
            {"13", "C", "23"}, {"15", "C", "5"}, {"12", "C", "12"},
        };
        for (const auto &t : tabelas)
            Insere(destino, QStringLiteral("TabIva"), {QStringLiteral("Codigo"), QStringLiteral("CompraVenda"), QStringLiteral("Taxa")},
                   {U(t.codigo), U(t.lado), Dinheiro(t.taxa).ParaVariant()});
        // FT2 is never posted to; SerieDoTipoSoSobe checks that its "00000007" stays, so only the
        // called type's series moves.
        InsereTipoMovimento(destino, QStringLiteral("FT1"), "00000041");
        InsereTipoMovimento(destino, QStringLiteral("FT2"), "00000007");

        const QStringList colunas = {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Morada"),
                                     QStringLiteral("Local"), QStringLiteral("CodPost"), QStringLiteral("Deferencia"),
                                     QStringLiteral("Contribuinte"), QStringLiteral("PagaComo"), QStringLiteral("Pais")};
        const QVariant nulo;
        Insere(destino, QStringLiteral("Clientes"), colunas,
               {U("C001"), U("Maria Silva"), U("Rua A, 1"), U("Lisboa"), U("1000-001"), U("Sra."), U("123456789"), U("CH"), U("ES")});
        // C002 has Null Morada, Contribuinte, PagaComo and Pais, so Null lookups can be checked
        // against empty ones.
        Insere(destino, QStringLiteral("Clientes"), colunas,
               {U("C002"), U("Sem NIF"), nulo, U("Porto"), U("4000-001"), U(""), nulo, nulo, nulo});
        // The apostrophe in the code checks that a quoted code still finds its client.
        Insere(destino, QStringLiteral("Clientes"), colunas,
               {U("D'AB"), U("Apóstrofo"), U(""), U(""), U(""), U(""), U("222333444"), U(""), U("PT")});
        Insere(destino, QStringLiteral("Fornece"), colunas,
               {U("F001"), U("Armazéns Lda"), U("Rua B"), U("Braga"), U("4700-001"), U("Sr."), U("500100200"), U("CH"), U("ES")});
        // F002 has a Pais but Null Contribuinte and PagaComo; FornecedorContribuinteEPagamento
        // expects Null PagaComo on the row.
        Insere(destino, QStringLiteral("Fornece"), colunas,
               {U("F002"), U("Sem dados"), U("Rua C"), U("Faro"), U("8000-001"), U(""), nulo, nulo, U("PT")});
    }

    // Returns the caller's contribuinte after the call.
    QString Cliente(const Chamada &c)
    {
        // A local variable is handed to LancaMovCliente and returned, because the tests expect the
        // call to replace an empty or blank contribuinte with the client's.
        // DocumentoDeClienteComTodasAsColunas expects "123456789" back for C001.
        QString contribuinte = U(c.contribuinte);
        std::array<Montante, 4> v, i;
        for (std::size_t b = 0; b < 4; ++b) {
            v[b] = Dinheiro(c.valores[b]);
            i[b] = Dinheiro(c.ivas[b]);
        }
        // The dates, CondPag 30, module FC and Afecta D+ are the same for every call, so each test
        // varies only the Chamada fields.
        LancaMovCliente(destino, U(c.codigo), U(c.numero), U("2014-03-05"), U("2014"), U("2014-04-04"), contribuinte,
                        U(c.tipo), 30, U("FC"), U("D+"), U("obs"), U("ext"), U(c.pagaComo), v[0], v[1], v[2], v[3],
                        i[0], i[1], i[2], i[3], Dinheiro(c.total), Dinheiro(c.saldo), c.proprio);
        return contribuinte;
    }

    void Fornecedor(const Chamada &c)
    {
        // Unlike Cliente, the contribuinte is const and not returned; the supplier tests check
        // only the written row.
        const QString contribuinte = U(c.contribuinte);
        std::array<Montante, 4> v, i;
        for (std::size_t b = 0; b < 4; ++b) {
            v[b] = Dinheiro(c.valores[b]);
            i[b] = Dinheiro(c.ivas[b]);
        }
        LancaMovFornece(destino, U(c.codigo), U(c.numero), U("2014-03-05"), U("2014"), U("2014-04-04"), contribuinte,
                        U(c.tipo), 30, U("FF"), U("C+"), U("obs"), U("ext"), U(c.pagaComo), v[0], v[1], v[2], v[3],
                        i[0], i[1], i[2], i[3], Dinheiro(c.total), Dinheiro(c.saldo), c.proprio);
    }

    // Counts only the messages that were questions, such as the prompt for a VAT rate no table
    // holds. Plain messages are not counted.
    int Perguntas() const
    {
        int n = 0;
        for (const auto &m : janela.mensagens)
            n += m.pergunta ? 1 : 0;
        return n;
    }
};

// Client row columns whose value does not depend on the arguments. Pais is "PT" here even though
// C001 has ES, so the client row does not take the client's country.
const Colunas FixasCliente = {
    {"Vendedor", ""}, {"Entregou", "0"}, {"Desconto1", "0"}, {"Desconto2", "0"}, {"Desconto3", "0"},
    {"Desconto4", "0"}, {"Desconto", "0"}, {"IvaIntra1", "0"}, {"IvaIntra2", "0"}, {"IvaIntra3", "0"},
    {"IvaIntra4", "0"}, {"Portes", "0"}, {"DataVencComb", ""}, {"ObsVencComb", ""}, {"Matricula", ""},
    {"Caixa", ""}, {"Expedicao", ""}, {"Pais", "PT"}, {"DescontoPP", "0"}, {"DescontoFinanceiroPerc", "0"},
    {"DescontoFinanceiro", "0"}, {"DescFinPer", "0"}, {"DescFinVal", "0"}, {"Cambio", ""}, {"ValCambio", "1"},
    {"Carga", "Nossas Instalações"}, {"Descarga", "Na Morada Indicada"}, {"IncidIRS", "0"}, {"ValorIRS", "0"},
    {"CodigoMorada", "000"}, {"NumeroRecuperado", ""}, {"SerieRecuperado", ""}, {"ValorVencComb", "0"},
    {"CustomerID", ""}, {"Hash", ""}, {"HashControl", "0"}, {"VersaoApp", ""}, {"Hash_Karso", ""},
    {"Utilizador", "00"},
};

// Supplier counterpart of FixasCliente. Pais is absent because the supplier row takes the
// supplier's own Pais.
const Colunas FixasFornecedor = {
    {"Desconto1", "0"}, {"Desconto2", "0"}, {"Desconto3", "0"}, {"Desconto4", "0"}, {"Desconto", "0"},
    {"IvaIntra1", "0"}, {"IvaIntra2", "0"}, {"IvaIntra3", "0"}, {"IvaIntra4", "0"}, {"Matricula", ""},
    {"DescontoPP", "0"}, {"DescFinPer", "0"}, {"DescFinVal", "0"}, {"Cambio", ""}, {"ValCambio", "1"},
    {"NumCheque", ""}, {"Carga", "Nossas Instalações"}, {"Descarga", "Na Morada Indicada"}, {"IncidIRS", "0"},
    {"ValorIRS", "0"}, {"AlterouTotalizadores", "N"}, {"CodigoMorada", "000"}, {"NumeroRecuperado", ""},
    {"SerieRecuperado", ""}, {"Hash", ""}, {"HashControl", "0"}, {"Utilizador", "00"},
};

// Traces one full row. Band 2 has 6.5 on 50, which is 13%, and that is sales table 02. Valor is
// 100 + 50 = 150 and Iva is 23 + 6.5 = 29.5. PagaComo "NU" was given, so it stays instead of
// C001's CH.
TEST_F(LancaMovTerceiroTeste, DocumentoDeClienteComTodasAsColunas)
{
    Chamada c;
    c.valores = {"100", "50", "0", "0"};
    c.ivas = {"23", "6.5", "0", "0"};
    c.total = "179.5";
    c.saldo = "179.5";
    EXPECT_EQ(Cliente(c), U("123456789"));
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovCliente"));
    const Colunas argumentos = {
        {"Codigo", "C001"}, {"Descricao", "Maria Silva"}, {"Morada", "Rua A, 1"}, {"Local", "Lisboa"},
        {"CodPostal", "1000-001"}, {"Deferencia", "Sra."}, {"Contribuinte", "123456789"}, {"Tipo", "FT1"},
        {"Data", "2014-03-05"}, {"DataVenc", "2014-04-04"}, {"CondPag", "30"}, {"Numero", "00000042"},
        {"Ano", "2014"}, {"Afecta", "D+"}, {"Modulo", "FC"}, {"Observa", "obs"}, {"ObservaExt", "ext"},
        {"PagaComo", "NU"}, {"Valor1", "100"}, {"Valor2", "50"}, {"Valor3", "0"}, {"Valor4", "0"},
        {"ValIva1", "23"}, {"ValIva2", "6.5"}, {"ValIva3", "0"}, {"ValIva4", "0"}, {"TaxIva1", "23"},
        {"TaxIva2", "13"}, {"TaxIva3", "0"}, {"TaxIva4", "0"}, {"Tabiva1", "03"}, {"Tabiva2", "02"},
        {"Tabiva3", ""}, {"Tabiva4", ""}, {"Valor", "150"}, {"Iva", "29.5"}, {"TotalDoc", "179.5"},
        {"SaldoDoc", "179.5"}, {"NotaCertificacao", "Cópia do documento original"},
    };
    ComparaColunas(linha, argumentos, "cliente");
    ComparaColunas(linha, FixasCliente, "cliente");
    TodasDefinidas(linha, {&argumentos, &FixasCliente}, "cliente");
    EXPECT_EQ(janela.relatorio, QString());
    EXPECT_EQ(Perguntas(), 0);
}

// On the purchase side, 6 on 100 is written as rate 5 with table 15, without a question. Band 4 is
// negative, so its rate is 0 and its table is empty, yet it still counts in Valor (100 + 100 + 0 -
// 10 = 190) and Iva (6 + 23 - 2.3 = 26.7). The empty PagaComo takes F001's CH.
TEST_F(LancaMovTerceiroTeste, DocumentoDeFornecedorDoLadoDasCompras)
{
    Chamada c;
    c.codigo = "F001";
    c.pagaComo = "";
    c.valores = {"100", "100", "0", "-10"};
    c.ivas = {"6", "23", "0", "-2.3"};
    c.total = "226.7";
    c.saldo = "226.7";
    Fornecedor(c);
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovFornece"));
    const Colunas argumentos = {
        {"Codigo", "F001"}, {"Descricao", "Armazéns Lda"}, {"Morada", "Rua B"}, {"Local", "Braga"},
        {"CodPostal", "4700-001"}, {"Deferencia", "Sr."}, {"Pais", "ES"}, {"Contribuinte", "500100200"},
        {"PagaComo", "CH"}, {"Tipo", "FT1"}, {"Data", "2014-03-05"}, {"DataFor", "2014-03-05"},
        {"DataVenc", "2014-04-04"}, {"CondPag", "30"}, {"Numero", "00000042"}, {"NumeroFor", "00000042"},
        {"Ano", "2014"}, {"Afecta", "C+"}, {"Modulo", "FF"}, {"Observa", "obs"}, {"ObservaExt", "ext"},
        {"Valor1", "100"}, {"Valor2", "100"}, {"Valor3", "0"}, {"Valor4", "-10"}, {"ValIva1", "6"},
        {"ValIva2", "23"}, {"ValIva3", "0"}, {"ValIva4", "-2.3"}, {"TaxIva1", "5"}, {"TaxIva2", "23"},
        {"TaxIva3", "0"}, {"TaxIva4", "0"}, {"Tabiva1", "15"}, {"Tabiva2", "13"}, {"Tabiva3", ""},
        {"Tabiva4", ""}, {"Valor", "190"}, {"Iva", "26.7"}, {"TotalDoc", "226.7"}, {"SaldoDoc", "226.7"},
        {"NotaCertificacao", "Cópia do Documento Original"},
    };
    ComparaColunas(linha, argumentos, "fornecedor");
    ComparaColunas(linha, FixasFornecedor, "fornecedor");
    TodasDefinidas(linha, {&argumentos, &FixasFornecedor}, "fornecedor");
    EXPECT_EQ(janela.relatorio, QString());
    EXPECT_EQ(Perguntas(), 0);
}

struct CasoBandas {
    const char *nome;
    std::array<const char *, 4> valores, ivas;
    const char *total;
    std::vector<const char *> respostas;
    std::array<const char *, 4> taxas, tabelas;
    const char *valor, *iva;
    int perguntas;
};

// Valor and Iva are sums of the bands, whatever total is passed. The row's TotalDoc is the total
// as given.
TEST_F(LancaMovTerceiroTeste, BandasDeIvaETotais)
{
    // First case: 5 on 100 becomes rate 4 with table 04. Band 3 has value 0, so its rate is 0 with
    // no table, but its 7 of VAT still counts: 23 + 5 + 7 - 11.5 = 23.5. When all bands are zero,
    // or their sum is zero, Valor takes the total and Iva is 0.
    const CasoBandas casos[] = {
        {"bandas a zero ou negativas nao perguntam", {"100", "100", "0", "-50"}, {"23", "5", "7", "-11.5"}, "200", {},
         {"23", "4", "0", "0"}, {"03", "04", "", ""}, "150", "23.5", 0},
        {"quatro bandas positivas", {"100", "100", "100", "100"}, {"23", "13", "6", "0"}, "442", {},
         {"23", "13", "6", "0"}, {"03", "02", "01", "07"}, "400", "42", 0},
        {"banda positiva sem iva", {"80", "0", "0", "0"}, {"0", "0", "0", "0"}, "80", {}, {"0", "0", "0", "0"},
         {"07", "", "", ""}, "80", "0", 0},
        {"taxa sem tabela e outra escrita: a taxa calculada fica", {"100", "0", "0", "0"}, {"17", "0", "0", "0"}, "117",
         {"23"}, {"17", "0", "0", "0"}, {"03", "", "", ""}, "100", "17", 1},
        {"taxa sem tabela e o utilizador desiste", {"100", "0", "0", "0"}, {"17", "0", "0", "0"}, "117", {""},
         {"17", "0", "0", "0"}, {"", "", "", ""}, "100", "17", 1},
        {"tudo a zero: o valor e o total", {"0", "0", "0", "0"}, {"0", "0", "0", "0"}, "99.99", {},
         {"0", "0", "0", "0"}, {"", "", "", ""}, "99.99", "0", 0},
        {"bandas que se anulam: o valor e o total", {"100", "-100", "0", "0"}, {"23", "-23", "0", "0"}, "50", {},
         {"23", "0", "0", "0"}, {"03", "", "", ""}, "50", "0", 0},
        {"soma diferente do total", {"100", "20", "0", "0"}, {"23", "4.6", "0", "0"}, "500", {},
         {"23", "23", "0", "0"}, {"03", "03", "", ""}, "120", "27.6", 0},
    };
    // Messages and queued answers are cleared per case, so Perguntas and the empty-queue check see
    // only this case's call.
    for (const auto &caso : casos) {
        janela.mensagens.clear();
        janela.textosPedidos.clear();
        for (const char *r : caso.respostas)
            janela.textosPedidos.push_back(U(r));
        Chamada c;
        c.valores = caso.valores;
        c.ivas = caso.ivas;
        c.total = caso.total;
        Cliente(c);
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovCliente"));
        Colunas esperadas = {{"Valor", caso.valor}, {"Iva", caso.iva}, {"TotalDoc", caso.total}};
        static const char *const taxas[] = {"TaxIva1", "TaxIva2", "TaxIva3", "TaxIva4"};
        static const char *const tabelas[] = {"Tabiva1", "Tabiva2", "Tabiva3", "Tabiva4"};
        for (std::size_t b = 0; b < 4; ++b) {
            esperadas.emplace_back(taxas[b], caso.taxas[b]);
            esperadas.emplace_back(tabelas[b], caso.tabelas[b]);
        }
        ComparaColunas(linha, esperadas, caso.nome);
        EXPECT_EQ(Perguntas(), caso.perguntas) << caso.nome;
        // Every queued answer must be used, so a case with one answer proves that exactly one
        // prompt read it.
        EXPECT_TRUE(janela.textosPedidos.empty()) << caso.nome;
    }
}

struct CasoCliente {
    const char *nome;
    const char *codigo;
    const char *contribuinte;
    const char *contribuinteDepois; // the caller's variable and the row
    const char *descricao, *morada;  // nullptr: Null
    const char *relatorio;
};

// A contribuinte that is empty or only blanks takes the client's. A missing client still gets a
// row, with Null Descricao and Morada and a report line; the given contribuinte is kept there.
TEST_F(LancaMovTerceiroTeste, ClienteEContribuinte)
{
    const CasoCliente casos[] = {
        {"contribuinte vazio toma o do cliente", "C001", "", "123456789", "Maria Silva", "Rua A, 1", ""},
        {"contribuinte so de brancos toma o do cliente", "C001", "   ", "123456789", "Maria Silva", "Rua A, 1", ""},
        {"contribuinte dado fica", "C001", "999", "999", "Maria Silva", "Rua A, 1", ""},
        {"cliente sem contribuinte: fica vazio", "C002", "", "", "Sem NIF", nullptr, ""},
        {"codigo com apostrofo", "D'AB", "", "222333444", "Apóstrofo", "", ""},
        {"cliente que falta: documento escrito sem os seus dados", "C999", "777", "777", nullptr, nullptr,
         "Cliente não Encontrado-> C999 no Doc nº 00000042 Dt: 2014-03-05\r\n"},
        {"cliente que falta, contribuinte vazio", "C999", "", "", nullptr, nullptr,
         "Cliente não Encontrado-> C999 no Doc nº 00000042 Dt: 2014-03-05\r\n"},
    };
    for (const auto &caso : casos) {
        janela.relatorio.clear();
        Chamada c;
        c.codigo = caso.codigo;
        c.contribuinte = caso.contribuinte;
        EXPECT_EQ(Cliente(c), U(caso.contribuinteDepois)) << caso.nome;
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovCliente"));
        ComparaColunas(linha,
                       {{"Codigo", caso.codigo}, {"Contribuinte", caso.contribuinteDepois},
                        {"Descricao", caso.descricao}, {"Morada", caso.morada}},
                       caso.nome);
        EXPECT_EQ(janela.relatorio, U(caso.relatorio)) << caso.nome;
    }
    // One row per case, the missing-client cases included, so seven in all.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 7);
}

struct CasoFornecedor {
    const char *nome;
    const char *codigo;
    const char *contribuinte, *pagaComo;
    const char *contribuinteLinha, *pagaComoLinha, *pais, *descricao; // nullptr: Null
};

// For a missing supplier, even the contribuinte and PagaComo given are not written; both come out
// Null. A PagaComo of one blank takes the supplier's CH.
TEST_F(LancaMovTerceiroTeste, FornecedorContribuinteEPagamento)
{
    const CasoFornecedor casos[] = {
        {"vazios tomam os do fornecedor", "F001", "", " ", "500100200", "CH", "ES", "Armazéns Lda"},
        {"dados ficam", "F001", "111", "NU", "111", "NU", "ES", "Armazéns Lda"},
        {"fornecedor sem contribuinte nem pagamento", "F002", "", "", "", nullptr, "PT", "Sem dados"},
        {"fornecedor que falta: nada dele, nem o que foi dado", "F999", "111", "NU", nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &caso : casos) {
        Chamada c;
        c.codigo = caso.codigo;
        c.contribuinte = caso.contribuinte;
        c.pagaComo = caso.pagaComo;
        Fornecedor(c);
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                       {{"Codigo", caso.codigo}, {"Contribuinte", caso.contribuinteLinha},
                        {"PagaComo", caso.pagaComoLinha}, {"Pais", caso.pais}, {"Descricao", caso.descricao},
                        {"NumeroFor", "00000042"}, {"DataFor", "2014-03-05"}},
                       caso.nome);
    }
    EXPECT_EQ(janela.relatorio, QString()); // a missing supplier is not reported
}

struct CasoProprio {
    const char *nome;
    bool proprio;
    const char *valor1, *iva1, *total, *saldo;
    const char *valor1Linha, *valorLinha, *taxa1, *saldoLinha, *nota;
};

// A document of its own writes the total into Valor1 while Valor stays the sum of the bands (500
// against 100). A copy keeps Valor1. A negative saldo is written as 0.
TEST_F(LancaMovTerceiroTeste, DocumentoProprioESaldo)
{
    const char *certificado = "Processado por Programa Certificado nº 9073/AT";
    const char *copia = "Cópia do documento original";
    const CasoProprio casos[] = {
        {"saldo inicial", true, "0", "0", "150.25", "150.25", "150.25", "150.25", "0", "150.25", certificado},
        {"proprio com valor1: a analise ve o valor dado", true, "100", "23", "500", "500", "500", "100", "23", "500",
         certificado},
        {"copia com valor1", false, "100", "23", "500", "500", "100", "100", "23", "500", copia},
        {"saldo negativo fica a zero", false, "100", "23", "123", "-20", "100", "100", "23", "0", copia},
        {"saldo zero", false, "100", "23", "123", "0", "100", "100", "23", "0", copia},
        {"saldo positivo", false, "100", "23", "123", "35.5", "100", "100", "23", "35.5", copia},
    };
    for (const auto &caso : casos) {
        // Each case runs for both parties, since both calls share these rules apart from the
        // note's capitals.
        for (bool cliente : {true, false}) {
            Chamada c;
            c.codigo = cliente ? "C001" : "F001";
            c.proprio = caso.proprio;
            c.valores[0] = caso.valor1;
            c.ivas[0] = caso.iva1;
            c.total = caso.total;
            c.saldo = caso.saldo;
            QString nota = U(caso.nota);
            if (cliente) {
                Cliente(c);
            } else {
                Fornecedor(c);
                // For a copy, the supplier note is capitalised differently from the client note.
                if (!caso.proprio)
                    nota = U("Cópia do Documento Original");
            }
            const QVariantMap linha = UltimaLinha(destino, cliente ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece"));
            ComparaColunas(linha,
                           {{"Valor1", caso.valor1Linha}, {"Valor", caso.valorLinha}, {"TaxIva1", caso.taxa1},
                            {"TotalDoc", caso.total}, {"SaldoDoc", caso.saldoLinha}},
                           caso.nome);
            EXPECT_EQ(linha.value(QStringLiteral("NotaCertificacao")).toString(), nota) << caso.nome;
        }
    }
}

struct CasoSerie {
    const char *nome;
    const char *antes; // nullptr: Null
    const char *numero;
    const char *depois;
};

// The series is replaced only when the number sorts after it as text. "100000000" sorts before
// "20000000" because "1" < "2", so the series stays. An empty series takes the number; a Null one
// stays Null.
TEST_F(LancaMovTerceiroTeste, SerieDoTipoSoSobe)
{
    const CasoSerie casos[] = {
        {"numero seguinte", "00000041", "00000042", "00000042"},
        {"numero mais a frente", "00000041", "00000100", "00000100"},
        {"numero igual", "00000042", "00000042", "00000042"},
        {"numero atras", "00000050", "00000042", "00000050"},
        {"nove caracteres comparados como texto", "20000000", "100000000", "20000000"},
        {"serie vazia", "", "00000001", "00000001"},
        {"serie nula fica", nullptr, "00000001", nullptr},
    };
    for (bool cliente : {true, false}) {
        for (const auto &caso : casos) {
            // FT1 is reset before every case, so each case starts from its own "antes" rather than
            // from the previous case's result.
            destino.Executa(QStringLiteral("update TabTipoMov set UltNumero=? where Codigo='FT1'"),
                            {caso.antes ? QVariant(U(caso.antes)) : QVariant()});
            Chamada c;
            c.codigo = cliente ? "C001" : "F001";
            c.numero = caso.numero;
            cliente ? (void)Cliente(c) : Fornecedor(c);
            const QVariant depois = Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='FT1'"));
            if (caso.depois)
                EXPECT_EQ(depois.toString(), U(caso.depois)) << caso.nome << (cliente ? " (cliente)" : " (fornecedor)");
            else
                EXPECT_TRUE(depois.isNull()) << caso.nome;
            EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='FT2'")).toString(),
                      QStringLiteral("00000007"))
                << caso.nome;
        }
    }
}

// ZZZ has no TabTipoMov row, and the tests expect each document to be written once anyway.
TEST_F(LancaMovTerceiroTeste, TipoSemSerieEscreveODocumento)
{
    Chamada c;
    c.tipo = "ZZZ";
    Cliente(c);
    c.codigo = "F001";
    Fornecedor(c);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='ZZZ'")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Tipo='ZZZ'")), 1);
}

} // namespace
