/*
 * Tests the opening-balance sections for clients (ZdCl02), suppliers (ZdFr02) and other creditors
 * (ZdOc02). Each test fills staging master and balance rows and target parties through the
 * SaldosTeste helpers, then runs Converte on one key. It checks the MovCliente or MovFornece
 * documents, the status and report lines, the progress bar, the wait cursor and the series. The
 * parameterised test derives every table name, setting and series from the key, so one case struct
 * serves all three sections. The TEST_F tests check full documents, the thirteen-period sum, the
 * shared supplier series and how errors end a run.
 */
#include "SaldosTeste.h"

#include "db/ErroBD.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "exactlyonce/TabelasPrograma.h"

#include <vector>

namespace {

// One row of a ZdCl02, ZdFr02 or ZdOc02 balance table, handed to Saldo.
struct SaldoFonte {
    const char *codi;
    int ano;
    const char *debito;
    const char *credito;
};

// One section run on a small staging world: master rows, target parties,
// balance rows, settings; then the documents, status lines and report.
struct CasoTerceiro {
    const char *nome;
    const char *chave;               // ZdCl02, ZdFr02 or ZdOc02
    std::vector<const char *> mestre; // Codi of the staging master table, in insertion order
    std::vector<const char *> partes; // Codigo of Clientes or Fornece
    std::vector<SaldoFonte> saldos;
    std::vector<const char *> documentos; // "Codigo Tipo Numero TotalDoc", in order of writing
    std::vector<const char *> estados;    // status lines of the postings
    std::vector<const char *> relatorio = {};
    int16_t largura = 0;                  // TamCodCliente or TamCodFornece
    const char *tipoDebito = nullptr;     // the debit type setting, when not the fixture's
    const char *ultNumero = nullptr;      // UltNumero of the debit type before the run
};

std::ostream &operator<<(std::ostream &os, const CasoTerceiro &c) { return os << c.nome; }

class SaldosTerceiros : public SaldosTeste, public ::testing::WithParamInterface<CasoTerceiro> {};

TEST_P(SaldosTerceiros, UmDocumentoPorParteComSaldo)
{
    const CasoTerceiro &c = GetParam();
    // Upper-casing lets a key such as zdfr02 be given in lower case. Its first four characters
    // then give both table names, ZDFR01 and ZDFR02.
    const QString chave = U(c.chave).toUpper();
    const bool clientes = chave == QLatin1String("ZDCL02");
    const QString prefixo = chave.left(4);
    const char *colunaDebito = clientes ? "TipoSICliD" : "TipoSIForD";
    for (const char *codi : c.mestre)
        Mestre((prefixo + QStringLiteral("01")).toUtf8().constData(), codi);
    for (const char *p : c.partes)
        clientes ? Cliente(p) : Fornecedor(p);
    for (const SaldoFonte &s : c.saldos)
        Saldo((prefixo + QStringLiteral("02")).toUtf8().constData(), s.codi, s.ano, s.debito, s.credito);
    (clientes ? TamCodCliente : TamCodFornece) = c.largura;
    if (c.tipoDebito)
        Definicao(colunaDebito, U(c.tipoDebito));
    // Debit documents use SCD for clients and SFD for both supplier sections. The credit types SCC
    // and SFC are never started here, so their documents begin at 00000001.
    const char *tipoDebito = clientes ? "SCD" : "SFD";
    if (c.ultNumero)
        DefineUltNumero(tipoDebito, c.ultNumero);

    Converte(c.chave);

    const QString tabela = clientes ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece");
    QStringList esperados;
    for (const char *d : c.documentos)
        esperados << U(d);
    EXPECT_EQ(Linhas(destino, QStringLiteral("select Codigo, Tipo, Numero, TotalDoc from ") + tabela
                                  + QStringLiteral(" order by NumRegisto")),
              esperados);
    QStringList estados;
    for (const char *e : c.estados)
        estados << U(e);
    EXPECT_EQ(Estados(), estados);
    QStringList relatorio;
    for (const char *r : c.relatorio)
        relatorio << U(r);
    EXPECT_EQ(LinhasRelatorio(), relatorio);
    EXPECT_TRUE(janela.mensagens.empty());
    // Any wait cursor set during the run must have been restored by its end.
    EXPECT_EQ(janela.cursorEspera, 0);
    // the bar: one step per master row
    EXPECT_EQ(janela.maximo, static_cast<int>(c.mestre.size()) + 1);
    EXPECT_EQ(janela.valor, static_cast<int>(c.mestre.size()));
    // the series ends at the last number used
    if (c.ultNumero && !c.documentos.empty()) {
        EXPECT_EQ(UltNumero(tipoDebito), U(c.documentos.back()).section(QLatin1Char(' '), 2, 2));
    }
}

const char *const EstadoCliente1 = "Saldo Inicial de Clientes -> 1";

INSTANTIATE_TEST_SUITE_P(
    Clientes, SaldosTerceiros,
    ::testing::Values(
        CasoTerceiro{"o ano mais recente, seja qual for o de calculo", "ZdCl02", {"1"}, {"1"},
                     {{"1", 2013, "500", "0"}, {"1", 2014, "0", "150.25"}}, {"1 SCC 00000001 150.25"}, {EstadoCliente1}},
        CasoTerceiro{"o ano mais recente escrito antes do anterior", "ZdCl02", {"1"}, {"1"},
                     {{"1", 2014, "150.25", "0"}, {"1", 2013, "0", "99"}}, {"1 SCD 00000001 150.25"}, {EstadoCliente1}},
        CasoTerceiro{"dois clientes do mesmo tipo seguem a serie", "ZdCl02", {"2", "1"}, {"1", "2"},
                     {{"1", 2014, "10", "0"}, {"2", 2014, "20", "0"}},
                     {"1 SCD 00000042 10", "2 SCD 00000043 20"},
                     {EstadoCliente1, "Saldo Inicial de Clientes -> 2"}, {}, 0, nullptr, "00000041"},
        CasoTerceiro{"saldo zero nao lanca nem mostra", "ZdCl02", {"1"}, {"1"}, {{"1", 2014, "10.5", "10.5"}}, {}, {}},
        CasoTerceiro{"sem linha de saldo", "ZdCl02", {"1"}, {"1"}, {}, {}, {}},
        CasoTerceiro{"cliente que o destino nao tem", "ZdCl02", {"1", "2"}, {"2"},
                     {{"1", 2014, "10", "0"}, {"2", 2014, "0", "5"}}, {"2 SCC 00000001 5"},
                     {"Saldo Inicial de Clientes -> 2"},
                     {"Saldo Inicial não Lançado-> Cliente 1 inexistente (ZdCl02 NumRegisto 1)"}},
        CasoTerceiro{"debito e credito pelo sinal", "ZdCl02", {"1", "2"}, {"1", "2"},
                     {{"1", 2014, "12.5", "7.5"}, {"2", 2014, "7.5", "12.5"}}, {"1 SCD 00000001 5", "2 SCC 00000001 5"},
                     {EstadoCliente1, "Saldo Inicial de Clientes -> 2"}},
        CasoTerceiro{"tipo de debito em branco", "ZdCl02", {"1", "2"}, {"1", "2"},
                     {{"1", 2014, "10", "0"}, {"2", 2014, "0", "5"}}, {"2 SCC 00000001 5"},
                     {"Saldo Inicial de Clientes -> 2"}, {}, 0, "  "},
        CasoTerceiro{"tipo que nao existe: dito uma vez, nada lancado com ele", "ZdCl02", {"1", "2", "3"},
                     {"1", "2", "3"}, {{"1", 2014, "10", "0"}, {"2", 2014, "0", "5"}, {"3", 2014, "1", "0"}},
                     {"2 SCC 00000001 5"}, {"Saldo Inicial de Clientes -> 2"},
                     {"Tipo de Movimento não Encontrado-> XYZ (ParamGeral.TipoSICliD): Saldos Iniciais não lançados"},
                     0, "XYZ"},
        CasoTerceiro{"codigo preenchido a zeros, estado com o codigo da origem", "ZdCl02", {"123"}, {"0000000123"},
                     {{"123", 2014, "1", "0"}}, {"0000000123 SCD 00000001 1"}, {"Saldo Inicial de Clientes -> 123"},
                     {}, 10},
        CasoTerceiro{"um codigo mais longo alarga os seguintes", "ZdCl02", {"2", "12345678901"},
                     {"12345678901", "00000000002"}, {{"2", 2014, "2", "0"}, {"12345678901", 2014, "1", "0"}},
                     {"12345678901 SCD 00000001 1", "00000000002 SCD 00000002 2"},
                     {"Saldo Inicial de Clientes -> 12345678901", "Saldo Inicial de Clientes -> 2"}, {}, 10},
        CasoTerceiro{"apostrofo como o guardou a conversao das fichas", "ZdCl02", {"O'NEIL"}, {"O´NEIL"},
                     {{"O'NEIL", 2014, "3", "0"}}, {"O´NEIL SCD 00000001 3"}, {"Saldo Inicial de Clientes -> O'NEIL"}}));

// Other creditors get OC before the padding: 7 at width 10 becomes 0000000OC7. A missing supplier
// is reported under its padded code. 8 is missing too but is not reported, because its balance is
// zero.
INSTANTIATE_TEST_SUITE_P(
    Fornecedores, SaldosTerceiros,
    ::testing::Values(
        CasoTerceiro{"saldo devedor", "ZdFr02", {"F1"}, {"F1"}, {{"F1", 2014, "80", "0"}}, {"F1 SFD 00000001 80"},
                     {"Saldo Inicial de Fornecedores -> F1"}},
        CasoTerceiro{"saldo credor", "ZdFr02", {"F1"}, {"F1"}, {{"F1", 2014, "0", "80"}}, {"F1 SFC 00000001 80"},
                     {"Saldo Inicial de Fornecedores -> F1"}},
        CasoTerceiro{"fornecedor preenchido, o que falta saltado", "zdfr02", {"1", "2"}, {"0000000002"},
                     {{"1", 2014, "0", "1"}, {"2", 2014, "0", "2"}}, {"0000000002 SFC 00000001 2"},
                     {"Saldo Inicial de Fornecedores -> 2"},
                     {"Saldo Inicial não Lançado-> Fornecedor 0000000001 inexistente (ZdFr02 NumRegisto 1)"}, 10},
        CasoTerceiro{"outro credor com OC antes do preenchimento", "ZdOc02", {"7"}, {"0000000OC7"},
                     {{"7", 2014, "0", "15"}}, {"0000000OC7 SFC 00000001 15"},
                     {"Saldo Inicial de Fornecedores (Outros Credores) -> 7"}, {}, 10},
        CasoTerceiro{"outro credor sem preenchimento", "ZdOc02", {"123"}, {"OC123"}, {{"123", 2014, "4", "0"}},
                     {"OC123 SFD 00000001 4"}, {"Saldo Inicial de Fornecedores (Outros Credores) -> 123"}},
        CasoTerceiro{"outro credor que o destino nao tem", "ZdOc02", {"7", "8"}, {"7"},
                     {{"7", 2014, "0", "15"}, {"8", 2014, "0", "0"}}, {}, {},
                     {"Saldo Inicial não Lançado-> Outro Credor OC7 inexistente (ZdOc02 NumRegisto 1)"}}));

// The whole document of a client with a credit balance.
TEST_F(SaldosTeste, DocumentoDeAberturaDeCliente)
{
    Mestre("ZdCl01", "1");
    Cliente("1");
    Saldo("ZdCl02", "1", 2014, "0", "150.25");

    Converte("ZdCl02");

    // CondPag 0, Modulo CL and Afecta C+ go with the credit type. Valor1, Valor, TotalDoc and
    // SaldoDoc all carry the balance of 150.25.
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovCliente"));
    ComparaColunas(linha,
                   {{"Codigo", "1"}, {"Numero", "00000001"}, {"Data", "2016-01-01"}, {"Ano", "2016"},
                    {"DataVenc", "2016-01-01"}, {"Tipo", "SCC"}, {"CondPag", "0"}, {"Modulo", "CL"}, {"Afecta", "C+"},
                    {"Observa", ""}, {"ObservaExt", "Saldo Inicial"}, {"PagaComo", ""}, {"Valor1", "150.25"},
                    {"Valor2", "0"}, {"Valor", "150.25"}, {"TotalDoc", "150.25"}, {"SaldoDoc", "150.25"},
                    {"Iva", "0"}, {"Contribuinte", "500000000"}, {"Descricao", "Cliente 1"},
                    {"NotaCertificacao", "Processado por Programa Certificado nº 9073/AT"}, {"Utilizador", "00"}},
                   "cliente");
    // Only the credit series took a number; SCD stays at 00000000.
    EXPECT_EQ(UltNumero("SCC"), QStringLiteral("00000001"));
    EXPECT_EQ(UltNumero("SCD"), QStringLiteral("00000000"));
}

// A supplier's document carries its number as NumeroFor and its date as
// DataFor, and the supplier's own tax number and payment form.
TEST_F(SaldosTeste, DocumentoDeAberturaDeFornecedor)
{
    Mestre("ZdFr01", "F1");
    Fornecedor("F1");
    Saldo("ZdFr02", "F1", 2014, "80", "0");

    Converte("ZdFr02");

    ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                   {{"Codigo", "F1"}, {"Numero", "00000001"}, {"NumeroFor", "00000001"}, {"Data", "2016-01-01"},
                    {"DataFor", "2016-01-01"}, {"DataVenc", "2016-01-01"}, {"Ano", "2016"}, {"Tipo", "SFD"},
                    {"Modulo", "FO"}, {"Afecta", "D+"}, {"ObservaExt", "Saldo Inicial"}, {"PagaComo", "CH"},
                    {"Contribuinte", "500000001"}, {"Valor1", "80"}, {"TotalDoc", "80"}, {"SaldoDoc", "80"}},
                   "fornecedor");
}

// The balance is every debit period less every credit period.
TEST_F(SaldosTeste, SaldoSomaOsTrezePeriodos)
{
    Mestre("ZdCl01", "1");
    Cliente("1");
    QStringList colunas = {QStringLiteral("Codi"), QStringLiteral("Ano")};
    QVariantList valores = {U("1"), 2014};
    // Thirteen periods, 0 to 12, each with debit 1.01 and credit 0.5: 13 × 0.51 = 6.63, posted as
    // a debit.
    for (int i = 0; i <= 12; ++i) {
        colunas << QStringLiteral("DEBI%1").arg(i) << QStringLiteral("CRED%1").arg(i);
        valores << Dinheiro("1.01").ParaVariant() << Dinheiro("0.5").ParaVariant();
    }
    // Inserted directly rather than through Saldo, so that every period column is filled.
    Insere(staging, QStringLiteral("ZdCl02"), colunas, valores);

    Converte("ZdCl02");

    EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, TotalDoc from MovCliente")), QStringList{U("SCD 6.63")});
}

// Suppliers and other creditors share the types: the other creditors
// continue the series the suppliers began.
TEST_F(SaldosTeste, FornecedoresEOutrosCredoresPartilhamASerie)
{
    Mestre("ZdFr01", "1");
    Mestre("ZdFr01", "2");
    Mestre("ZdOc01", "1");
    for (const char *f : {"1", "2", "OC1"})
        Fornecedor(f);
    Saldo("ZdFr02", "1", 2014, "1", "0");
    Saldo("ZdFr02", "2", 2014, "2", "0");
    Saldo("ZdOc02", "1", 2014, "3", "0");

    // Suppliers run first: 1 and 2 take SFD 1 and 2, then OC1 takes 3.
    Converte("ZdFr02");
    Converte("ZdOc02");

    EXPECT_EQ(Linhas(destino, QStringLiteral("select Codigo, Numero from MovFornece order by NumRegisto")),
              (QStringList{U("1 00000001"), U("2 00000002"), U("OC1 00000003")}));
    EXPECT_EQ(UltNumero("SFD"), QStringLiteral("00000003"));
}

// A Null type setting is a data error naming the setting; the documents
// posted before it stay.
TEST_F(SaldosTeste, DefinicaoNulaEhErroDeDados)
{
    Mestre("ZdCl01", "1");
    Mestre("ZdCl01", "2");
    Cliente("1");
    Cliente("2");
    Saldo("ZdCl02", "1", 2014, "0", "1");
    Saldo("ZdCl02", "2", 2014, "1", "0");
    // Client 1's credit needs only SCC and posts. Client 2's debit needs TipoSICliD, which is Null
    // here.
    Definicao("TipoSICliD", QVariant(QMetaType::fromType<QString>()));

    try {
        Converte("ZdCl02");
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        // The error number expected for a Null setting.
        EXPECT_EQ(e.Numero(), 94);
        EXPECT_TRUE(e.Descricao().contains(QStringLiteral("TipoSICliD"))) << e.Descricao().toStdString();
    }
    // The SCC document posted before the error stays.
    EXPECT_EQ(Linhas(destino, QStringLiteral("select Codigo, Tipo from MovCliente")), QStringList{U("1 SCC")});
    // The wait cursor is restored even when an error ends the run.
    EXPECT_EQ(janela.cursorEspera, 0);
}

// A posting that fails names the balance row it came from, and leaves nothing
// of its document.
TEST_F(SaldosTeste, ErroNumDocumentoNomeiaALinhaDeSaldo)
{
    Mestre("ZdCl01", "1");
    Cliente("1");
    // Client 1 has rows for two years. The document comes from the 2014 row, NumRegisto 2, so the
    // error must name that row.
    Saldo("ZdCl02", "1", 2013, "1", "0");
    Saldo("ZdCl02", "1", 2014, "1", "0");
    // The document is written, then the record of it fails.
    PreparaRegistosConvertidos(destino);
    // The trigger fails every insert into RegistosConvertidos, after the MovCliente document has
    // been written.
    destino.Executa(QStringLiteral("create trigger Falha after insert on RegistosConvertidos "
                                   "begin select raise(abort, 'falha'); end"));
    destino.ConfirmaGrupo();

    try {
        Converte("ZdCl02");
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_TRUE(e.Descricao().endsWith(QStringLiteral("(ZdCl02, NumRegisto 2)"))) << e.Descricao().toStdString();
    }
    // Neither the document nor its number survive: MovCliente is empty and SCD is still 00000000.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 0);
    EXPECT_EQ(UltNumero("SCD"), QStringLiteral("00000000"));
}

} // namespace
