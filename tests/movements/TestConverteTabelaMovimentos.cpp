#include "ConversaoMovimentosTeste.h"

#include "app/Comandos.h"
#include "common/Janela.h"
#include "common/SessaoConversor.h"
#include "db/ErroBD.h"
#include "support/AtribuicoesOrigem.h"
#include "support/StagingPontos.h"

#include <QFile>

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

// A company with one client document, converted once; each test then calls
// the frame again with the delete option ticked, and sees whether that call
// reached the client section (which deletes and converts the document again).
class MovimentosFrame : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        janelaCursor.servidor = Servidor();
        janelaCursor.baseDados = NomeDestino();
        DefineJanela(&janelaCursor);
        // The loyalty-point keys read their staging files.
        CriaStagingPontos(staging);
        InsereTipoComChave(destino, QStringLiteral("FAC"), QStringLiteral("C1FTD"), QStringLiteral("CL"));
        InsereDocumentoCliente(staging, {});
        // The allocation pass, another section, reads its own table.
        CriaTabelasAtribuicao(staging);
        Converte();
        ASSERT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
        primeiro = Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt();
        janelaCursor.estados.clear();
    }

    // Whether the client section ran: its document was deleted and written anew.
    bool SeccaoClientesCorreu()
    {
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
        return Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt() != primeiro;
    }

    JanelaComCursor janelaCursor;
    int primeiro = 0;
};

TEST_F(MovimentosFrame, ChaveEmQualquerCasoEscolheASeccao)
{
    struct Caso {
        const char *chave;
        const char *maiusculas;
        bool clientes;
    };
    const Caso casos[] = {
        {"movcliente", "MOVCLIENTE", true},
        {"MovCliente", "MOVCLIENTE", true},
        {"MovCliente ", "MOVCLIENTE ", false}, // compared exactly: no section for it
        {"Clientes", "CLIENTES", false},
        {"MovCliente_Atribui", "MOVCLIENTE_ATRIBUI", false},
        {"Pontos", "PONTOS", false},
        {"PONTOSCREDITOS", "PONTOSCREDITOS", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        QString tabela = QString::fromLatin1(c.chave);
        int16_t eliminar = 1;
        ConverteTabelaMovimentos(tabela, eliminar);
        EXPECT_EQ(tabela, QString::fromLatin1(c.maiusculas));
        EXPECT_EQ(SeccaoClientesCorreu(), c.clientes);
        if (c.clientes)
            primeiro = Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt();
        EXPECT_TRUE(janelaCursor.mensagens.empty());
        EXPECT_EQ(janelaCursor.cursorEspera, 0);
    }
}

// The substitute product must exist before anything else, for every key:
// without it nothing is deleted and nothing converted.
TEST_F(MovimentosFrame, ProdutoSubstitutoInexistente)
{
    struct Caso {
        QString codigo;
        bool mensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("NAOHA"), true},
        {QStringLiteral("X' or '1'='1"), true},
        {QString(), true},
        {QStringLiteral("  "), true},
        {QStringLiteral("s/codigo  "), false}, // compared as the server compares text
        {QStringLiteral("S/Codigo"), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        janelaCursor.mensagens.clear();
        janelaCursor.cursorNasMensagens.clear();
        janelaCursor.produtoSubstituto = c.codigo;

        Converte(QStringLiteral("MovCliente"), 1);

        EXPECT_EQ(SeccaoClientesCorreu(), !c.mensagem);
        primeiro = Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt();
        if (c.mensagem) {
            ASSERT_EQ(janelaCursor.mensagens.size(), 1u);
            EXPECT_EQ(janelaCursor.mensagens[0].texto, QStringLiteral("Produto inexistente ") + c.codigo);
            EXPECT_EQ(janelaCursor.mensagens[0].icone, Icone::Exclamacao);
            EXPECT_EQ(janelaCursor.mensagens[0].titulo, QStringLiteral("Pontrel"));
            EXPECT_EQ(janelaCursor.cursorNasMensagens, std::vector<int>{1});
            EXPECT_TRUE(janelaCursor.estados.isEmpty());
        } else {
            EXPECT_TRUE(janelaCursor.mensagens.empty());
        }
        EXPECT_EQ(janelaCursor.cursorEspera, 0);
    }
}

// Either connection not open: the call deletes nothing, converts nothing and
// ends the whole run after the connection message, one box for the first
// connection that failed.
TEST_F(MovimentosFrame, LigacaoQueFalhaTerminaAExecucaoSemEliminar)
{
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        int mensagens;
    };
    const Caso casos[] = {
        {"staging", [this] { staging.Fecha(); ASSERT_TRUE(QFile::remove(pasta.filePath(NomeStaging() + QStringLiteral(".db")))); }, 1},
        {"ambas", [this] { janelaCursor.baseDados = QStringLiteral("NaoExiste"); }, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        janelaCursor.mensagens.clear();
        EXPECT_THROW(Converte(QStringLiteral("MovCliente"), 1), LigacoesNaoAbertas);
        ASSERT_EQ(static_cast<int>(janelaCursor.mensagens.size()), c.mensagens);
        for (const auto &m : janelaCursor.mensagens) {
            EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
            EXPECT_EQ(m.icone, Icone::Erro);
        }
        EXPECT_TRUE(janelaCursor.estados.isEmpty());
        EXPECT_EQ(Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt(), primeiro);
        EXPECT_EQ(janelaCursor.cursorEspera, 0);
    }
}

// Through the run: the connection message is the last thing the user sees,
// and the rows after it are not run.
TEST_F(MovimentosFrame, LigacaoQueFalhaTerminaAExecucao)
{
    staging.Fecha();
    ASSERT_TRUE(QFile::remove(pasta.filePath(NomeStaging() + QStringLiteral(".db"))));
    janelaCursor.tabelas = {{QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"), true},
                            {QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"), true}};
    janelaCursor.eliminar = 1;
    ExecutaConversao();
    const QStringList textos = janelaCursor.TextosMensagens();
    ASSERT_EQ(textos.size(), 2) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(textos[0], QStringLiteral("Confirma a Importação ?"));
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (")));
    EXPECT_EQ(janelaCursor.linhasSeleccionadas, std::vector<int>{0});
    EXPECT_EQ(Valor(destino, QStringLiteral("select NumRegisto from MovCliente")).toInt(), primeiro);
}

} // namespace
