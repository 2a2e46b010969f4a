#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "posting/TaxasIva.h"
#include "support/ServidorTeste.h"

#include <vector>

namespace {

Montante M(const char *texto)
{
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

QString U(const char *texto) { return QString::fromUtf8(texto); }

struct CasoTaxa {
    const char *base;
    const char *valorIva;
    const char *lado;
    const char *esperado;
};

TEST(CalculaTaxaIva, TaxaInteiraCorrigidaPorLado)
{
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
    for (const auto &c : casos)
        EXPECT_EQ(CalculaTaxaIva(M(c.base), M(c.valorIva), U(c.lado)), M(c.esperado))
            << c.base << " " << c.valorIva << " " << c.lado;
}

TEST(CalculaTaxaIva, QuocienteForaDoDinheiroEErro)
{
    try {
        CalculaTaxaIva(M("0.0001"), M("900000000000"), QStringLiteral("V"));
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), 6);
    }
}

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
    };
    for (const auto &c : casos) {
        janela.mensagens.clear();
        janela.textosPropostos.clear();
        janela.textosPedidos.clear();
        for (const char *r : c.respostas)
            janela.textosPedidos.push_back(U(r));
        Montante taxa = M(c.taxa);
        EXPECT_EQ(ObtemCodigoIva(destino, taxa, U(c.lado)), U(c.codigo)) << c.nome;
        EXPECT_EQ(taxa, M(c.taxaDepois)) << c.nome;
        QStringList titulos, propostas, avisos;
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
            propostas << U(t).mid(QStringLiteral("Iva Inexistente. Taxa ").size());
        }
        EXPECT_EQ(titulos, esperados) << c.nome;
        EXPECT_EQ(janela.textosPropostos, propostas) << c.nome; // the rate asked about is the proposed answer
        EXPECT_EQ(avisos.size(), c.avisos) << c.nome;
        EXPECT_TRUE(janela.textosPedidos.empty()) << c.nome << ": answers left unasked";
    }
}

} // namespace
