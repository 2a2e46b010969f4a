// The sample company converted (rows 1 to 31), its product codes recoded in
// "Passo 5", then a row that reads the products' codes run again with the
// delete option: the staging rows still hold the old codes, and the row must
// give its records the codes the target holds now.
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ConversaoEmpresa.h"
#include "support/SegueMensagens.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ConversaoEmpresa;

struct Recodificacao {
    const char *digitos; // "Retirar Dígitos" with these digits; none: "Recodificar 26/27/28/29"
};

struct Caso {
    const char *nome; // of the test: the recodings, then the row
    std::vector<Recodificacao> recodificacoes;
    int linha; // run with the delete option
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// "P" takes the letter off every product code of the sample; "P00" leaves
// "26" to "29" among them, which "Recodificar 26/27/28/29" recodes again: a
// chain of two recodings.
const Recodificacao TiraP{"P"}, TiraP00{"P00"}, De26a29{nullptr};

const Caso Casos[] = {
    {"DigitosLinha15", {TiraP}, 15},  // client documents
    {"DigitosLinha16", {TiraP}, 16},  // supplier documents
    {"DigitosLinha20", {TiraP}, 20},  // direct product movements
    {"DigitosLinha29", {TiraP}, 29},  // products' opening stock
    {"DigitosLinha12", {TiraP}, 12},  // the products
    {"CadeiaLinha15", {TiraP00, De26a29}, 15},
    {"CadeiaLinha29", {TiraP00, De26a29}, 29},
    {"CadeiaLinha12", {TiraP00, De26a29}, 12},
};

class RecodificacaoLinhasDeNovo : public ServidorTeste, public ::testing::WithParamInterface<Caso> {
protected:
    // The query's rows on the folder's target, sorted.
    static QStringList Consulta(const QString &pasta, const QString &sql)
    {
        Ligacao destino;
        destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
        QStringList r = LinhasConsulta(destino, sql, QLatin1Char('|'));
        std::sort(r.begin(), r.end());
        return r;
    }
    static int LinhasSubstituto(const QString &pasta)
    {
        return Consulta(pasta, QStringLiteral("select count(*) from MovProduto where Codigo='S/Codigo'")).value(0).toInt();
    }
};

TEST_P(RecodificacaoLinhasDeNovo, CodigosNovosFicam)
{
    const Caso &c = GetParam();
    const Empresa &empresa = Empresa::Uma();
    const QString pasta = empresa.Pasta(QStringLiteral("recodificada"));
    CopiaPasta(empresa.PastaLimpa(), pasta);
    for (const Recodificacao &r : c.recodificacoes) {
        const QStringList mensagens = Recodifica(pasta, r.digitos);
        ASSERT_TRUE(mensagens.size() >= 2 && mensagens.at(1).startsWith(QStringLiteral("Foi criada a tabela")))
            << mensagens.join(QLatin1Char('\n')).toStdString();
    }
    const QString velhos =
        QStringLiteral("select Codigo from Produtos where Codigo in (select CodigoAntigo from ProdutosRecodificados)");
    const QString novos = QStringLiteral("select Codigo, CodigoproForneceExterno from Produtos where Codigo in (select "
                                         "CodigoNovo from ProdutosRecodificados)");
    ASSERT_EQ(Consulta(pasta, velhos), QStringList());
    const Fotografia recodificada = Fotografa(pasta, false);
    const QStringList produtos = Consulta(pasta, QStringLiteral("select Codigo from Produtos"));
    const QStringList recodificados = Consulta(pasta, novos);
    ASSERT_GE(recodificados.size(), 30);
    const int substituto = LinhasSubstituto(pasta);

    const Execucao e = Executa(pasta, {&Linha(c.linha)}, true);
    ASSERT_FALSE(e.erro) << e.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Consulta(pasta, velhos), QStringList());
    EXPECT_EQ(Consulta(pasta, QStringLiteral("select Codigo from Produtos")), produtos);
    EXPECT_EQ(Consulta(pasta, novos), recodificados);
    EXPECT_LE(LinhasSubstituto(pasta), substituto);
    if (c.linha == 12)
        return; // the master's prices put back: another matter
    // What the delete asked for converted again: the target as the recoding left it.
    const Execucao resto = Executa(pasta, Historico, false);
    ASSERT_FALSE(resto.erro) << resto.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(recodificada, Fotografa(pasta, false)), "");
}

INSTANTIATE_TEST_SUITE_P(Casos, RecodificacaoLinhasDeNovo, ::testing::ValuesIn(Casos),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

} // namespace
