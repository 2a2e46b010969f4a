#include "common/Janela.h"
#include "db/ErroBD.h"
#include "movements/ConverteTabelaMovimentos.h"
#include "support/ServidorTeste.h"

namespace {

using Icone = JanelaConversor::Icone;

// Keeps whether the hourglass showed when each message did.
class JanelaComCursor : public JanelaFalsa {
public:
    std::vector<int> cursorNasMensagens;

protected:
    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override
    {
        cursorNasMensagens.push_back(cursorEspera);
        JanelaFalsa::MostraMensagem(texto, icone, titulo);
    }
};

class MovimentosServicos : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
        janelaCursor.servidor = Servidor();
        janelaCursor.baseDados = NomeDestino();
        DefineJanela(&janelaCursor);
    }

    JanelaComCursor janelaCursor;
};

TEST_F(MovimentosServicos, PassaAChaveAMaiusculasNaVariavelDoChamador)
{
    QString tabela = QStringLiteral("MovCliente_Atribui");
    int16_t eliminar = 1;
    ConverteTabelaMovimentos(tabela, eliminar);
    EXPECT_EQ(tabela, QStringLiteral("MOVCLIENTE_ATRIBUI"));
    EXPECT_TRUE(janelaCursor.mensagens.empty());
    EXPECT_EQ(janelaCursor.cursorEspera, 0);
}

// The substitute product must exist before anything else, for every key.
TEST_F(MovimentosServicos, ProdutoSubstitutoInexistenteParaAChamada)
{
    struct Caso {
        QString codigo;
        bool mensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("S/Codigo"), false},
        {QStringLiteral("s/codigo  "), false}, // compared as the server compares text
        {QStringLiteral("NAOHA"), true},
        {QStringLiteral("X' or '1'='1"), true},
        {QString(), true},
        {QStringLiteral("  "), true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        janelaCursor.mensagens.clear();
        janelaCursor.cursorNasMensagens.clear();
        janelaCursor.produtoSubstituto = c.codigo;
        QString tabela = QStringLiteral("MovProduto");
        int16_t eliminar = 0;

        ConverteTabelaMovimentos(tabela, eliminar);

        if (c.mensagem) {
            ASSERT_EQ(janelaCursor.mensagens.size(), 1u);
            EXPECT_EQ(janelaCursor.mensagens[0].texto, QStringLiteral("Produto inexistente ") + c.codigo);
            EXPECT_EQ(janelaCursor.mensagens[0].icone, Icone::Exclamacao);
            EXPECT_EQ(janelaCursor.mensagens[0].titulo, QStringLiteral("Pontrel"));
            EXPECT_EQ(janelaCursor.cursorNasMensagens, std::vector<int>{1});
        } else {
            EXPECT_TRUE(janelaCursor.mensagens.empty());
        }
        EXPECT_EQ(janelaCursor.cursorEspera, 0);
    }
}

// A connection that fails is reported and not tested further: the first
// statement that needs it fails, and the pointer is reset all the same.
TEST_F(MovimentosServicos, LigacaoQueFalhaChegaAoPrimeiroComando)
{
    janelaCursor.baseDados = QStringLiteral("NaoExiste");
    QString tabela = QStringLiteral("MovCaixa");
    int16_t eliminar = 0;
    EXPECT_THROW(ConverteTabelaMovimentos(tabela, eliminar), ErroBD);
    ASSERT_EQ(janelaCursor.mensagens.size(), 2u);
    for (const auto &m : janelaCursor.mensagens) {
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
        EXPECT_EQ(m.icone, Icone::Erro);
    }
    EXPECT_EQ(janelaCursor.cursorEspera, 0);
}

} // namespace
