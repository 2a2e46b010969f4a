/*
 * Tests two functions. CalculaTaxaIva turns a base amount and a VAT amount into a whole rate,
 * adjusted by the "V"/"C" side. ObtemCodigoIva finds the TabIva code for a rate and side; when
 * none exists, it asks through the fixture's window, which gives scripted answers from
 * textosPedidos in order. While a MemoriaExecucao exists, each answer holds for the rest of that
 * run and adds report lines. The window's lists build up across calls, so each case clears them
 * first.
 */
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "posting/TaxasIva.h"
#include "support/ServidorTeste.h"

#include <memory>
#include <vector>

namespace {

// A text that does not parse fails the test but still gives a default Montante, so a typo in a
// table shows as a failure rather than a crash.
Montante M(const char *texto)
{
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

QString U(const char *texto) { return QString::fromUtf8(texto); }

// One row of the rate table: base, VAT amount, side and expected rate, all as text parsed by M.
struct CasoTaxa {
    const char *base;
    const char *valorIva;
    const char *lado;
    const char *esperado;
};

TEST(CalculaTaxaIva, TaxaInteiraCorrigidaPorLado)
{
    // The rate is VAT over base times 100, rounded half away from zero: 100, 5.5 gives 6 and 300,
    // 100 gives 33.33, so 33. Under "V", some rounded results then move to a neighbour (18 to 15,
    // 5 to 4, 2 and 3 to 4, 10 to 12, 16 to 15); under "C", 6 moves to 5. Only an exact "V" or "C"
    // does this, negative rates are never moved, and a zero base gives 0.
    const CasoTaxa casos[] = {
        {"0", "23", "V", "0"}, // no division
        {"0", "0", "C", "0"},
        {"100", "23", "V", "23"},
        {"100", "23", "C", "23"},
        {"100", "5.5", "V", "6"},  // the half goes up
        {"100", "5.5", "C", "5"},  // 6 -> 5
        {"100", "17.6", "V", "15"}, // 18 -> 15
        {"100", "17.6", "C", "18"},
        {"100", "11", "V", "12"},
        {"100", "11", "C", "12"},
        {"100", "4.9", "V", "4"},  // 5 -> 4
        {"100", "4.9", "C", "5"},
        {"100", "2", "V", "4"},
        {"100", "3", "V", "4"},
        {"100", "10", "V", "12"},
        {"100", "16", "V", "15"},
        {"100", "2", "C", "2"},
        {"100", "10", "C", "10"},
        {"100", "12", "V", "12"},  // a corrected rate is not corrected again
        {"100", "15", "V", "15"},
        {"100", "4.9", "v", "5"},  // the side is compared exactly
        {"100", "6", "c", "6"},
        {"100", "6", "", "6"},
        {"300", "100", "V", "33"}, // 33.3333
        {"100", "22.5", "V", "23"},
        {"100", "22.4999", "V", "22"},
        {"-100", "-23", "V", "23"},
        {"-100", "-5.5", "C", "5"},
        {"-100", "23", "V", "-23"},
        {"100", "-23", "C", "-23"},
        {"100", "-5", "V", "-5"},  // a negative rate is never corrected
        {"100", "-5.5", "V", "-6"}, // halves away from zero, below zero too
        {"-100", "5.5", "C", "-6"},
    };
    // Each failure prints its inputs so the row can be found.
    for (const auto &c : casos)
        EXPECT_EQ(CalculaTaxaIva(M(c.base), M(c.valorIva), U(c.lado)), M(c.esperado))
            << c.base << " " << c.valorIva << " " << c.lado;
}

TEST(CalculaTaxaIva, QuocienteForaDoDinheiroEErro)
{
    try {
        // A tiny base with a huge VAT amount gives a quotient the money type cannot hold; the call
        // must throw ErroBD rather than return.
        CalculaTaxaIva(M("0.0001"), M("900000000000"), QStringLiteral("V"));
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), 6);
    }
}

// The answers are used in order. taxaDepois is the rate variable after the call, since
// ObtemCodigoIva writes the accepted rate back into it.
struct CasoCodigo {
    const char *nome;
    const char *taxa;
    const char *lado;
    std::vector<const char *> respostas;
    const char *codigo;
    const char *taxaDepois;
    std::vector<const char *> titulos; // one per question
    int avisos;                        // message boxes besides the questions
};

class ObtemCodigoIvaTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Rate 6 exists only for "V" and 5.5 only for "C", so a case can ask for a rate that only
        // the other side has.
        const struct { const char *codigo, *lado, *taxa; } tabelas[] = {
            {"03", "V", "23"}, {"02", "V", "13"}, {"01", "V", "6"}, {"07", "V", "0"},
            {"13", "C", "23"}, {"15", "C", "5.5"},
        };
        for (const auto &t : tabelas)
            Insere(destino, QStringLiteral("TabIva"), {QStringLiteral("Codigo"), QStringLiteral("CompraVenda"), QStringLiteral("Taxa")},
                   {U(t.codigo), U(t.lado), M(t.taxa).ParaVariant()});
    }
};

TEST_F(ObtemCodigoIvaTeste, ProcuraOuPerguntaATaxa)
{
    // Answers are trimmed. A rate found for the side gives its code and replaces the rate. "0", an
    // empty answer, text or a negative rate gives up with an empty code. Another missing rate is
    // asked about in turn, and giving up afterwards keeps that last rate (17 then 19 then "0"
    // leaves 19). Answering the rate just asked about also gives up. "23abc" or "6,5" brings a
    // warning and the same question again.
    const CasoCodigo casos[] = {
        {"taxa que existe", "23", "V", {}, "03", "23", {}, 0},
        {"taxa com decimais", "5.5", "C", {}, "15", "5.5", {}, 0},
        {"o lado conta", "23", "C", {}, "13", "23", {}, 0},
        {"responde uma taxa que existe", "17", "V", {"23"}, "03", "23", {"Iva Inexistente. Taxa 17"}, 0},
        {"responde com brancos", "17", "V", {" 13 "}, "02", "13", {"Iva Inexistente. Taxa 17"}, 0},
        {"taxa que so o outro lado tem", "6", "C", {"5.5"}, "15", "5.5", {"Iva Inexistente. Taxa 6"}, 0},
        {"responde 0", "17", "V", {"0"}, "", "17", {"Iva Inexistente. Taxa 17"}, 0},
        {"cancela", "17", "V", {""}, "", "17", {"Iva Inexistente. Taxa 17"}, 0},
        {"responde texto", "17", "V", {"abc"}, "", "17", {"Iva Inexistente. Taxa 17"}, 0},
        {"responde negativo", "17", "V", {"-23"}, "", "17", {"Iva Inexistente. Taxa 17"}, 0},
        {"responde outra taxa que falta", "17", "V", {"19", "23"}, "03", "23",
         {"Iva Inexistente. Taxa 17", "Iva Inexistente. Taxa 19"}, 0},
        {"desiste depois de outra taxa", "17", "V", {"19", "0"}, "", "19",
         {"Iva Inexistente. Taxa 17", "Iva Inexistente. Taxa 19"}, 0},
        {"taxa com decimais no titulo", "17.5", "V", {""}, "", "17.5", {"Iva Inexistente. Taxa 17.5"}, 0},
        {"numero seguido de letras pergunta outra vez", "17", "V", {"23abc", "23"}, "03", "23",
         {"Iva Inexistente. Taxa 17", "Iva Inexistente. Taxa 17"}, 1},
        {"virgula decimal pergunta outra vez", "17", "V", {"6,5", ""}, "", "17",
         {"Iva Inexistente. Taxa 17", "Iva Inexistente. Taxa 17"}, 1},
        {"a taxa perguntada respondida fica sem tabela", "17", "V", {"17"}, "", "17", {"Iva Inexistente. Taxa 17"}, 0},
    };
    for (const auto &c : casos) {
        janela.mensagens.clear();
        janela.textosPropostos.clear();
        janela.textosPedidos.clear();
        for (const char *r : c.respostas)
            janela.textosPedidos.push_back(U(r));
        // Not const, because ObtemCodigoIva may overwrite it.
        Montante taxa = M(c.taxa);
        EXPECT_EQ(ObtemCodigoIva(destino, taxa, U(c.lado)), U(c.codigo)) << c.nome;
        EXPECT_EQ(taxa, M(c.taxaDepois)) << c.nome;
        QStringList titulos, propostas, avisos;
        // Questions must carry the fixed prompt and are checked by title; every other message box
        // counts as a warning.
        for (const auto &m : janela.mensagens) {
            if (m.pergunta) {
                EXPECT_EQ(m.texto, QStringLiteral("Indique a Taxa de Iva")) << c.nome;
                titulos << m.titulo;
            } else {
                avisos << m.texto;
            }
        }
        QStringList esperados;
        for (const char *t : c.titulos) {
            esperados << U(t);
            // The proposed answer is the title without its prefix, e.g. "Iva Inexistente. Taxa
            // 17.5" gives "17.5".
            propostas << U(t).mid(QStringLiteral("Iva Inexistente. Taxa ").size());
        }
        EXPECT_EQ(titulos, esperados) << c.nome;
        EXPECT_EQ(janela.textosPropostos, propostas) << c.nome; // the rate asked about is the proposed answer
        EXPECT_EQ(avisos.size(), c.avisos) << c.nome;
        // Any answer left over means a question the case expected was never asked.
        EXPECT_TRUE(janela.textosPedidos.empty()) << c.nome << ": answers left unasked";
    }
}

// Within a conversion run each missing rate is asked once: the answer holds
// for the rest of the run, whatever it was (a rate, giving up, the same rate),
// and the report says how each rate was answered. A new run asks again; a
// call outside a run remembers nothing.
TEST_F(ObtemCodigoIvaTeste, UmaPerguntaPorTaxaEmFaltaEExecucao)
{
    struct Passo {
        int execucao; // 0: outside a run
        const char *taxa, *lado;
        std::vector<const char *> respostas;
        const char *codigo, *taxaDepois;
        int perguntas;
        std::vector<const char *> relatorio; // lines this call adds
    };
    // The suffix every report line ends with.
    const char *fim = " no resto da conversão";
    // Run 1: 17 V is answered 23, after which 17 V returns 03 with no question. 21 is answered 22,
    // itself missing, then 13; this adds one line for each of 21 and 22, and a later 22 reuses 13.
    // Steps outside a run (0) ask again each time and report nothing.
    const Passo passos[] = {
        {1, "17", "V", {"23"}, "03", "23", 1, {"Taxa de Iva Inexistente 17 (Vendas)-> respondida 23, Tabela de Iva 03"}},
        {1, "17", "V", {}, "03", "23", 0, {}},
        {1, "23", "V", {}, "03", "23", 0, {}},
        {1, "17", "C", {""}, "", "17", 1, {"Taxa de Iva Inexistente 17 (Compras)-> sem resposta, sem Tabela de Iva"}},
        {1, "17", "C", {}, "", "17", 0, {}},
        {1, "19", "V", {"19"}, "", "19", 1, {"Taxa de Iva Inexistente 19 (Vendas)-> mantida 19, sem Tabela de Iva"}},
        {1, "21", "V", {"22", "13"}, "02", "13", 2,
         {"Taxa de Iva Inexistente 21 (Vendas)-> respondida 13, Tabela de Iva 02",
          "Taxa de Iva Inexistente 22 (Vendas)-> respondida 13, Tabela de Iva 02"}},
        {1, "22", "V", {}, "02", "13", 0, {}},
        {2, "17", "V", {"6"}, "01", "6", 1, {"Taxa de Iva Inexistente 17 (Vendas)-> respondida 6, Tabela de Iva 01"}},
        {0, "17", "V", {"23"}, "03", "23", 1, {}},
        {0, "17", "V", {"23"}, "03", "23", 1, {}},
    };
    std::unique_ptr<MemoriaExecucao> execucao;
    int actual = -1;
    for (const Passo &p : passos) {
        const QString nome = QStringLiteral("%1 %2 (run %3)").arg(U(p.taxa), U(p.lado)).arg(p.execucao);
        SCOPED_TRACE(nome.toStdString());
        // The old memory is dropped before the new one is made, so a new run starts with nothing
        // remembered.
        if (p.execucao != actual) {
            execucao.reset();
            if (p.execucao > 0)
                execucao = std::make_unique<MemoriaExecucao>();
            actual = p.execucao;
        }
        janela.mensagens.clear();
        janela.relatorio.clear();
        for (const char *r : p.respostas)
            janela.textosPedidos.push_back(U(r));
        Montante taxa = M(p.taxa);
        EXPECT_EQ(ObtemCodigoIva(destino, taxa, U(p.lado)), U(p.codigo));
        EXPECT_EQ(taxa, M(p.taxaDepois));
        EXPECT_EQ(static_cast<int>(janela.mensagens.size()), p.perguntas);
        EXPECT_TRUE(janela.textosPedidos.empty());
        QStringList relatorio;
        for (const char *l : p.relatorio)
            relatorio.prepend(U(l) + U(fim)); // the newest on top
        EXPECT_EQ(janela.LinhasRelatorio(), relatorio);
    }
}

} // namespace
