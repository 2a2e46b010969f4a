#include "common/LigacaoGeral.h"
#include "db/ErroBD.h"
#include "posting/Impostos.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// One tax line as a product line's posting would have recorded it.
struct LinhaImposto {
    const char *tipo = "FAC", *numero = "00000001", *ano = "2005";
    const char *codigo = "A";
    const char *incidencia = "10", *imposto = "10", *valorIva = "2.3", *taxaIva = "23";
    const char *tabIva = "13";
    const char *processa = "S";
};

class ImpostosTeste : public ServidorTeste {
protected:
    void TearDown() override
    {
        LigacaoGeral().Fecha();
        ServidorTeste::TearDown();
    }

    void Linha(const LinhaImposto &l)
    {
        auto dinheiro = [](const char *t) { return t ? Dinheiro(t).ParaVariant() : QVariant(); };
        Insere(destino, QStringLiteral("ImpostosMovProduto"),
               {QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Ano"), QStringLiteral("CodigoImposto"),
                QStringLiteral("Incidencia"), QStringLiteral("Imposto"), QStringLiteral("ValorIVA"),
                QStringLiteral("TaxaIVA"), QStringLiteral("TabIVA"), QStringLiteral("Processa")},
               {U(l.tipo), U(l.numero), U(l.ano), l.codigo ? QVariant(U(l.codigo)) : QVariant(),
                dinheiro(l.incidencia), dinheiro(l.imposto), dinheiro(l.valorIva), dinheiro(l.taxaIva), U(l.tabIva),
                U(l.processa)});
    }

    void Resume(const char *tipoGuia = "", const char *numGuia = "", const char *anoGuia = "")
    {
        Ligacao *conn = &destino;
        Impostos().Calcula_Impostos_MovTerceiro(QStringLiteral("C"), QStringLiteral("0000000001"), QStringLiteral("FAC"),
                                                QStringLiteral("00000001"), QStringLiteral("2005"), U(tipoGuia),
                                                U(numGuia), U(anoGuia), conn);
        EXPECT_EQ(conn, &destino);
    }

    QVariantMap Resumo(const char *codigo)
    {
        return PrimeiraLinha(destino,
                             QStringLiteral("select * from ImpostosMovTerceiro where CodigoImposto='%1'").arg(U(codigo)));
    }
};

// Lines grouped by tax code, each group's VAT split by VAT code into bands.
TEST_F(ImpostosTeste, GruposPorImpostoEBandasPorIva)
{
    LinhaImposto l;
    const struct {
        const char *codigo, *imposto, *valorIva, *taxaIva, *tabIva;
    } linhas[] = {
        {"A", "10", "1.3", "13", "13"},
        {"a ", "20", "2.8", "14", "14"}, // case and blanks aside, the same tax
        {"B", "5", "0.65", "13", "13"},
        {"A", "30", "3.9", "13", "13"},
        {"", "99", "9", "23", "13"},     // no tax code: summed in no row
    };
    for (const auto &x : linhas) {
        l.codigo = x.codigo;
        l.incidencia = l.imposto = x.imposto;
        l.valorIva = x.valorIva;
        l.taxaIva = x.taxaIva;
        l.tabIva = x.tabIva;
        Linha(l);
    }
    l.codigo = "A";
    l.processa = "N"; // a supplier's line
    Linha(l);
    l.processa = "S";
    l.numero = "00000002"; // another document
    Linha(l);

    Resume();

    ASSERT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 2);
    const Colunas a = {
        {"Tipo", "FAC"}, {"Numero", "00000001"}, {"Ano", "2005"}, {"CliFor", "C"}, {"Terceiro", "0000000001"},
        {"CodigoImposto", "A"}, {"Incidencia", "60"}, {"Imposto", "60"},
        {"TabIVA1", "13"}, {"TaxaIVA1", "13"}, {"IncidIVA1", "40"}, {"ValIVA1", "5.2"},
        {"TabIVA2", "14"}, {"TaxaIVA2", "14"}, {"IncidIVA2", "20"}, {"ValIVA2", "2.8"},
        {"TabIVA3", ""}, {"TaxaIVA3", "0"}, {"IncidIVA3", "0"}, {"ValIVA3", "0"},
        {"TabIVA4", ""}, {"TaxaIVA4", "0"}, {"IncidIVA4", "0"}, {"ValIVA4", "0"},
        {"ValorIVA", "8"}, {"Utilizador", "00"},
    };
    ComparaColunas(Resumo("A"), a, "A");
    TodasDefinidas(Resumo("A"), {&a}, "A");
    ComparaColunas(Resumo("B"),
                   {{"Incidencia", "5"}, {"Imposto", "5"}, {"TabIVA1", "13"}, {"IncidIVA1", "5"}, {"ValIVA1", "0.65"},
                    {"TabIVA2", ""}, {"ValorIVA", "0.65"}},
                   "B");
}

// Four bands at most: a fifth VAT code counts in the group's VAT alone, as
// does a line without a VAT code. The tax is rounded to 2 decimals, the
// incidence and the VAT are not.
TEST_F(ImpostosTeste, QuintoCodigoDeIvaEArredondamento)
{
    LinhaImposto l;
    const char *tabelas[] = {"01", "02", "03", "04", "05", ""};
    const char *impostos[] = {"10.005", "0.001", "1", "1", "1", "1"};
    for (int i = 0; i < 6; ++i) {
        l.tabIva = tabelas[i];
        l.incidencia = l.imposto = impostos[i];
        l.valorIva = "0.01";
        l.taxaIva = i == 5 ? nullptr : "23"; // a line in no band needs no rate
        Linha(l);
    }

    Resume();

    ComparaColunas(Resumo("A"),
                   {{"Incidencia", "14.006"}, {"Imposto", "14.01"}, {"ValorIVA", "0.06"}, {"TabIVA1", "01"},
                    {"IncidIVA1", "10.005"}, {"TabIVA2", "02"}, {"IncidIVA2", "0.001"}, {"TabIVA3", "03"},
                    {"TabIVA4", "04"}, {"IncidIVA4", "1"}, {"ValIVA4", "0.01"}},
                   "A");
}

// The lines of the delivery guide when one is named (blanks name none); the
// rows always under the document's own type, number and year, and written once.
TEST_F(ImpostosTeste, GuiaEResumoExistente)
{
    LinhaImposto doc;
    doc.imposto = doc.incidencia = "7";
    Linha(doc);
    LinhaImposto guia;
    guia.tipo = "GR";
    guia.numero = "00000009";
    guia.ano = "2004";
    guia.imposto = guia.incidencia = "3";
    Linha(guia);

    Resume("GR", "00000009", "2004");
    ComparaColunas(Resumo("A"), {{"Tipo", "FAC"}, {"Numero", "00000001"}, {"Ano", "2005"}, {"Imposto", "3"}}, "guia");

    // Written already: neither a blank guide nor changed lines add or correct anything.
    Linha(doc);
    Resume("   ", "00000009", "2004");
    EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 1);
    ComparaColunas(Resumo("A"), {{"Imposto", "3"}}, "existente");

    destino.Executa(QStringLiteral("delete from ImpostosMovTerceiro"));
    Resume("   ", "00000009", "2004");
    ComparaColunas(Resumo("A"), {{"Imposto", "14"}}, "documento");
}

// Errors end the summary before anything is written: a Null amount, a Null
// rate of a banded line, a 21st tax code.
TEST_F(ImpostosTeste, ErrosAntesDeEscrever)
{
    const struct {
        const char *nome;
        LinhaImposto linha;
    } casos[] = {
        {"Imposto nulo", {.imposto = nullptr}},
        {"Incidencia nula", {.incidencia = nullptr}},
        {"IVA nulo", {.valorIva = nullptr}},
        {"taxa nula com banda", {.taxaIva = nullptr}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        destino.Executa(QStringLiteral("delete from ImpostosMovProduto"));
        LinhaImposto boa;
        boa.codigo = "0"; // ordered first: its group is complete before the error
        Linha(boa);
        Linha(c.linha);
        EXPECT_THROW(Resume(), ErroBD);
        EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 0);
    }

    destino.Executa(QStringLiteral("delete from ImpostosMovProduto"));
    QByteArray codigos[21];
    for (int i = 0; i < 21; ++i) {
        codigos[i] = QByteArray::number(100 + i);
        LinhaImposto l;
        l.codigo = codigos[i].constData();
        Linha(l);
    }
    EXPECT_THROW(Resume(), ErroBD);
    EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 0);
    destino.Executa(QStringLiteral("delete from ImpostosMovProduto where CodigoImposto='120'"));
    Resume();
    EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 20);
}

// A tax line of a product line, through the general connection, opened on
// the window's target database when first needed.
TEST_F(ImpostosTeste, ImpostoDaLinhaPelaLigacaoGeral)
{
    const struct {
        const char *cliFor, *processa, *actUpc;
    } casos[] = {
        {"C", "S", "N"},
        {"F", "N", "N"},
        {"c", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        Impostos().CalculaImposto_MovPro(U(c.cliFor), QStringLiteral("0000000001"), QStringLiteral("P1"),
                                         QStringLiteral("{GUID}"), QStringLiteral("FAC"), QStringLiteral("00000001"),
                                         QStringLiteral("2005"), QStringLiteral("ECO"), Dinheiro("2.5"),
                                         Dinheiro("10"), Dinheiro("23"), QStringLiteral("03"));
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("ImpostosMovProduto"));
        const Colunas esperadas = {
            {"Tipo", "FAC"}, {"Numero", "00000001"}, {"Ano", "2005"}, {"CliFor", c.cliFor},
            {"Terceiro", "0000000001"}, {"Produto", "P1"}, {"Identifica", "{GUID}"}, {"CodigoImposto", "ECO"},
            {"ValorUnitario", "2.5"}, {"Factor1", "1"}, {"Factor2", "1"}, {"Factor3", "1"}, {"Incidencia", "10"},
            {"Imposto", "10"}, {"ValorIVA", "2.3"}, {"TaxaIVA", "23"}, {"TabIVA", "03"}, {"Processa", c.processa},
            {"Act_UPC", c.actUpc}, {"Utilizador", "00"},
        };
        ComparaColunas(linha, esperadas, c.cliFor);
        TodasDefinidas(linha, {&esperadas}, c.cliFor);
    }
    EXPECT_TRUE(LigacaoGeral().EstaAberta());
    EXPECT_EQ(LigacaoGeral().BaseDados(), NomeDestino());

    // A summary handed no connection, or a closed one, works on the general
    // one, and the caller's variable says so.
    Ligacao fechada;
    for (Ligacao *conn : {static_cast<Ligacao *>(nullptr), &fechada}) {
        Impostos().Calcula_Impostos_MovTerceiro(QStringLiteral("C"), QStringLiteral("0000000001"),
                                                QStringLiteral("FAC"), QStringLiteral("00000001"),
                                                QStringLiteral("2005"), QString(), QString(), QString(), conn);
        EXPECT_EQ(conn, &LigacaoGeral());
    }
    // Only the client line was summed, once.
    EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovTerceiro")), 1);
    ComparaColunas(Resumo("ECO"), {{"Imposto", "10"}, {"ValorIVA", "2.3"}}, "resumo");
}

// A target the window's fields cannot open: the connection message, then the
// layer's error at the statement; nothing is written anywhere else.
TEST_F(ImpostosTeste, LigacaoGeralQueNaoAbre)
{
    janela.baseDados = QStringLiteral("NaoExiste");
    EXPECT_THROW(Impostos().CalculaImposto_MovPro(QStringLiteral("C"), QString(), QString(), QString(), QString(),
                                                  QString(), QString(), QString(), Montante(), Montante(), Montante(),
                                                  QString()),
                 ErroBD);
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
    EXPECT_FALSE(LigacaoGeral().EstaAberta());

    // The fields mended, the next call opens it.
    janela.baseDados = NomeDestino();
    Impostos().CalculaImposto_MovPro(QStringLiteral("C"), QString(), QString(), QString(), QString(), QString(),
                                     QString(), QString(), Montante(), Montante(), Montante(), QString());
    EXPECT_EQ(Conta(destino, QStringLiteral("ImpostosMovProduto")), 1);
}

} // namespace
