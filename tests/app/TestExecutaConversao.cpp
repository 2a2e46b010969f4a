#include "app/Comandos.h"
#include "app/ExecutaConversao.h"
#include "common/Definicoes.h"
#include "common/GuardaComando.h"
#include "common/Relatorio.h"
#include "common/SessaoConversor.h"
#include "db/ErroBD.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "support/FalhaConfirmacao.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QRegularExpression>

#include <stdexcept>

namespace {

using Icone = JanelaConversor::Icone;

struct Chamada {
    QString conversor;
    QString tabela;
    int eliminar;
    bool operator==(const Chamada &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Chamada &c)
{
    return os << c.conversor.toStdString() << "(" << c.tabela.toStdString() << ", " << c.eliminar << ")";
}

class ExecucaoConversao : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        originais = ConversoresDaExecucao();
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        CasasDecimais = 0;
    }
    void TearDown() override
    {
        ConversoresDaExecucao() = originais;
        ServidorTeste::TearDown();
    }

    // Puts recording converters in place of the real ones. The master
    // converter trims and upper-cases its key, as the real one does.
    void Espia()
    {
        auto regista = [this](const char *nome) {
            return [this, nome](QString &Tabela, int16_t &Eliminar) {
                chamadas.push_back({QString::fromLatin1(nome), Tabela, Eliminar});
                if (antesDe)
                    antesDe(chamadas.back().conversor, Tabela, Eliminar);
            };
        };
        ConversoresExecucao &c = ConversoresDaExecucao();
        c.movimentos = regista("Movimentos");
        c.saldos = regista("Saldos");
        c.tabela = [this, r = regista("Tabela")](QString &Tabela, int16_t &Eliminar) {
            r(Tabela, Eliminar);
            Tabela = Tabela.trimmed().toUpper();
        };
        c.bancosCaixas = regista("BancosCaixas");
    }

    void Linha(const QString &texto, const QString &destino, bool marcada = true)
    {
        janela.tabelas.push_back({texto, destino, marcada});
    }

    QStringList DestinosDaLista() const
    {
        QStringList r;
        for (const auto &l : janela.tabelas)
            r << l.destino;
        return r;
    }

    ConversoresExecucao originais;
    std::vector<Chamada> chamadas;
    std::function<void(const QString &, QString &, int16_t &)> antesDe;
};

const QString Fim = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");

// The text of a row picks the converter: the first 10 or 6 characters,
// upper-cased, compared exactly; every other row goes to both master converters.
TEST_F(ExecucaoConversao, DespachaAsLinhasMarcadasPelaOrdemDaLista)
{
    Espia();
    Linha(QStringLiteral("Descontos Tabelados"), QStringLiteral("TabDescontosTabelados"));
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"), false);
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("mOVIMENTOS de Bancos"), QStringLiteral("MovBanco"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    Linha(QStringLiteral("saldos de Caixas"), QStringLiteral("ZdCx02"));
    Linha(QStringLiteral("Movimento"), QStringLiteral("Um"));
    Linha(QStringLiteral("Saldo"), QStringLiteral("Dois"));
    Linha(QStringLiteral(" Movimentos"), QStringLiteral("Tres"));
    Linha(QStringLiteral("Bancos/Contas"), QStringLiteral(" Bancos "));
    const QStringList destinos = DestinosDaLista();

    ExecutaConversao();

    const std::vector<Chamada> esperadas = {
        {QStringLiteral("Tabela"), QStringLiteral("TabDescontosTabelados"), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("TABDESCONTOSTABELADOS"), 0},
        {QStringLiteral("Movimentos"), QStringLiteral("MovCliente"), 0},
        {QStringLiteral("Movimentos"), QStringLiteral("MovBanco"), 0},
        {QStringLiteral("Saldos"), QStringLiteral("ZdCl02"), 0},
        {QStringLiteral("Saldos"), QStringLiteral("ZdCx02"), 0},
        {QStringLiteral("Tabela"), QStringLiteral("Um"), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("UM"), 0},
        {QStringLiteral("Tabela"), QStringLiteral("Dois"), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("DOIS"), 0},
        {QStringLiteral("Tabela"), QStringLiteral("Tres"), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("TRES"), 0},
        {QStringLiteral("Tabela"), QStringLiteral(" Bancos "), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("BANCOS"), 0},
    };
    EXPECT_EQ(chamadas, esperadas);
    // Every row is shown in turn, the unticked one too; the list keeps its keys.
    EXPECT_EQ(janela.linhasSeleccionadas, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(DestinosDaLista(), destinos);
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("Confirma a Importação ?"));
    EXPECT_TRUE(janela.mensagens[0].pergunta);
    EXPECT_EQ(janela.mensagens[0].icone, Icone::Nenhum);
    EXPECT_EQ(janela.mensagens[1].texto, Fim);
    EXPECT_EQ(janela.mensagens[1].icone, Icone::Informacao);
    EXPECT_EQ(janela.mensagens[1].titulo, QStringLiteral("Pontrel"));
}

// A converter's last batch is committed as it closes its connections: a
// commit refused there ends the run with its error, never with its end.
TEST_F(ExecucaoConversao, ConfirmacaoRecusadaNoFimDoConversorTerminaComOErro)
{
    CriaStaging();
    CriaTabelaStaging(QStringLiteral("ZDVD01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n"));
    Insere(staging, QStringLiteral("ZdVd01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("01"), QStringLiteral("Ana")});
    Linha(QStringLiteral("Tabela de Vendedores"), QStringLiteral("TabVendedor"));
    FalhaConfirmacao falha({QStringLiteral("TabVendedor")});

    ExecutaConversao();

    EXPECT_EQ(falha.Recusas(), 1);
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[1].icone, Icone::Erro);
    EXPECT_TRUE(janela.mensagens[1].texto.contains(QStringLiteral("constraint failed"))) << janela.mensagens[1].texto.toStdString();
    EXPECT_EQ(janela.cursorEspera, 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabVendedor")), 0);
}

// Eliminar is the check box's value at each call: what a converter does to
// its copy is lost, and what the user changes meanwhile reaches later calls.
TEST_F(ExecucaoConversao, CadaConversorLeOEliminarDaCaixaNaSuaVez)
{
    Espia();
    janela.eliminar = 1;
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
    Linha(QStringLiteral("Clientes"), QStringLiteral("Clientes"));
    Linha(QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"));
    antesDe = [this](const QString &conversor, QString &, int16_t &Eliminar) {
        if (conversor == QLatin1String("Tabela")) {
            if (chamadas.size() == 1)
                Eliminar = 0;          // its own copy only
            else
                janela.eliminar = 0;   // the user unticks while it works
        }
    };

    ExecutaConversao();

    const std::vector<Chamada> esperadas = {
        {QStringLiteral("Tabela"), QStringLiteral("TabVendedor"), 1},
        {QStringLiteral("BancosCaixas"), QStringLiteral("TABVENDEDOR"), 1},
        {QStringLiteral("Tabela"), QStringLiteral("Clientes"), 1},
        {QStringLiteral("BancosCaixas"), QStringLiteral("CLIENTES"), 0},
        {QStringLiteral("Movimentos"), QStringLiteral("MovCaixa"), 0},
    };
    EXPECT_EQ(chamadas, esperadas);
}

// While the run yields the user may tick the delete box and tick or untick rows
// further down: each row's box is read when the run reaches it.
TEST_F(ExecucaoConversao, OQueOUtilizadorMarcaDuranteACorridaChegaAsLinhasSeguintes)
{
    Espia();
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Movimentos de Bancos"), QStringLiteral("MovBanco"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"), false);
    Linha(QStringLiteral("Saldos Iniciais de Caixas"), QStringLiteral("ZdCx02"), false);
    janela.aoProcessarEventos = [this] {
        const std::size_t vistas = janela.linhasSeleccionadas.size();
        if (vistas == 1) {
            janela.tabelas[2].marcada = false;
            janela.tabelas[3].marcada = true;
        }
        if (vistas == 2)
            janela.eliminar = 1;
        if (vistas == 5)
            janela.tabelas[4].marcada = true; // ticked as its row comes into view
    };

    ExecutaConversao();

    const std::vector<Chamada> esperadas = {
        {QStringLiteral("Tabela"), QStringLiteral("TabVendedor"), 0},
        {QStringLiteral("BancosCaixas"), QStringLiteral("TABVENDEDOR"), 0},
        {QStringLiteral("Movimentos"), QStringLiteral("MovCliente"), 1},
        {QStringLiteral("Saldos"), QStringLiteral("ZdCl02"), 1},
        {QStringLiteral("Saldos"), QStringLiteral("ZdCx02"), 1},
    };
    EXPECT_EQ(chamadas, esperadas);
}

struct CasoDefinicoes {
    const char *descricao;
    bool comLinha;
    QVariant zerarFornece, zerarClientes, zerarProduto, casaDec;
    int16_t fornece, cliente, produto;
    int32_t casas;
};

const QVariant Nulo = QVariant(QMetaType::fromType<int>());

// Only the value 1 switches zero-filling on; CasaDec 0 means 2.
TEST_F(ExecucaoConversao, CarregaAsDefinicoesDoParamGeral)
{
    const CasoDefinicoes casos[] = {
        {"todas a 1", true, 1, 1, 1, 3, 10, 10, 15, 3},
        {"valores 2 e CasaDec 0", true, 2, 2, 2, 0, 0, 0, 0, 2},
        {"misturados", true, 0, 1, 0, 2, 0, 10, 0, 2},
        {"so fornecedores", true, 1, 0, 0, 4, 10, 0, 0, 4},
        {"so produtos", true, 0, 0, 1, 2, 0, 0, 15, 2},
        {"nulos", true, Nulo, Nulo, Nulo, 1, 0, 0, 0, 1},
        {"negativos", true, -1, -1, -1, 0, 0, 0, 0, 2},
        {"sem linha", false, 0, 0, 0, 0, 0, 0, 0, 2},
    };
    for (const CasoDefinicoes &c : casos) {
        SCOPED_TRACE(c.descricao);
        destino.Executa(QStringLiteral("delete from ParamGeral"));
        if (c.comLinha)
            Insere(destino, QStringLiteral("ParamGeral"),
                   {QStringLiteral("ZerarFornece"), QStringLiteral("ZerarClientes"), QStringLiteral("ZerarProduto"), QStringLiteral("CasaDec")},
                   {c.zerarFornece, c.zerarClientes, c.zerarProduto, c.casaDec});
        destino.ConfirmaGrupo();
        // The previous run's values, raised by a long code, are replaced.
        TamCodFornece = TamCodCliente = TamCodProduto = 20;
        CasasDecimais = 9;
        janela.tabelas = {{QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"), false}};
        janela.mensagens.clear();

        ExecutaConversao();

        EXPECT_EQ(TamCodFornece, c.fornece);
        EXPECT_EQ(TamCodCliente, c.cliente);
        EXPECT_EQ(TamCodProduto, c.produto);
        EXPECT_EQ(CasasDecimais, c.casas);
        EXPECT_EQ(janela.TextosMensagens(), (QStringList{QStringLiteral("Confirma a Importação ?"), Fim}));
    }
}

// A CasaDec that is not a number is a data error: the run ends before the
// question with the error number and description, which names the setting
// and what it should hold, and the row ticked named as not converted; the
// same words end the report, in its box and its file.
TEST_F(ExecucaoConversao, CasaDecQueNaoENumeroTerminaAntesDaPergunta)
{
    struct Caso {
        QVariant casaDec;
        QString mensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("x"), QStringLiteral("13\nTipos incompatíveis: a definição CasaDec da tabela ParamGeral (Parâmetros "
                                             "Gerais) tem \"x\"; deve ter um número inteiro, as casas decimais dos valores "
                                             "(0 para 2).\nA linha \"Vendedores\" não foi convertida.")},
        {Nulo, QStringLiteral("94\nUtilização inválida de Nulo: a definição CasaDec da tabela ParamGeral (Parâmetros "
                              "Gerais) está vazia; deve ter um número inteiro, as casas decimais dos valores (0 para "
                              "2).\nA linha \"Vendedores\" não foi convertida.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        destino.Executa(QStringLiteral("update ParamGeral set ZerarClientes = 1, CasaDec = ?"), {c.casaDec});
        destino.ConfirmaGrupo();
        janela.tabelas = {{QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"), true}};
        janela.mensagens.clear();

        ExecutaConversao();

        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_EQ(janela.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(janela.mensagens[0].icone, Icone::Erro);
        EXPECT_EQ(TamCodCliente, 10); // loaded before it
        EXPECT_TRUE(janela.linhasSeleccionadas.empty());
        const QString linha = QStringLiteral("Execução Terminada com Erro-> ") + NumaLinha(c.mensagem);
        EXPECT_EQ(janela.LinhasRelatorio().value(0), linha);
        EXPECT_EQ(LinhasFicheiroRelatorio().value(LinhasFicheiroRelatorio().size() - 1), linha);
    }
}

// No: the report keeps its lines and nothing runs, but the settings are loaded.
TEST_F(ExecucaoConversao, RespostaNaoNaoConverteNada)
{
    Espia();
    destino.Executa(QStringLiteral("update ParamGeral set ZerarProduto = 1, CasaDec = 3"));
    destino.ConfirmaGrupo();
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
    janela.relatorio = QStringLiteral("linha antiga\r\n");
    janela.respostas.push_back(false);

    ExecutaConversao();

    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(janela.linhasSeleccionadas.empty());
    EXPECT_EQ(janela.relatorio, QStringLiteral("linha antiga\r\n"));
    EXPECT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Confirma a Importação ?")});
    EXPECT_EQ(TamCodProduto, 15);
    EXPECT_EQ(CasasDecimais, 3);
}

TEST_F(ExecucaoConversao, SemLinhasMarcadasPercorreALinhaEAcaba)
{
    Espia();
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"), false);
    Linha(QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"), false);
    janela.relatorio = QStringLiteral("linha antiga\r\n");

    ExecutaConversao();

    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(janela.linhasSeleccionadas, (std::vector<int>{0, 1}));
    EXPECT_TRUE(janela.relatorio.isEmpty());
    EXPECT_EQ(janela.TextosMensagens(), (QStringList{QStringLiteral("Confirma a Importação ?"), Fim}));
}

// The checks before the connection: an empty list does nothing at all; an
// empty server and an unreachable database end before the question, and the
// settings and the report keep their values.
TEST_F(ExecucaoConversao, VerificacoesAntesDaPergunta)
{
    struct Caso {
        const char *descricao;
        bool comLinhas;
        QString servidor, base;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"lista vazia", false, Servidor(), NomeDestino(), {}},
        {"servidor vazio", true, QString(), NomeDestino(), {QStringLiteral("Não definiu os Dados de SQL")}},
        {"servidor em branco", true, QStringLiteral("   "), NomeDestino(), {QStringLiteral("Não definiu os Dados de SQL")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        janela.tabelas.clear();
        if (c.comLinhas)
            Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
        janela.servidor = c.servidor;
        janela.baseDados = c.base;
        janela.mensagens.clear();
        janela.relatorio = QStringLiteral("antes\r\n");
        TamCodCliente = 7;
        CasasDecimais = 5;

        ExecutaConversao();

        EXPECT_EQ(janela.TextosMensagens(), c.mensagens);
        for (const auto &m : janela.mensagens)
            EXPECT_EQ(m.icone, Icone::Erro);
        EXPECT_EQ(janela.relatorio, QStringLiteral("antes\r\n"));
        EXPECT_EQ(TamCodCliente, 7);
        EXPECT_EQ(CasasDecimais, 5);
    }

    // The target cannot be reached: the connection's own message, then nothing.
    janela.servidor = Servidor();
    janela.baseDados = QStringLiteral("NaoExiste");
    janela.mensagens.clear();
    ExecutaConversao();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Falnha na Ligação à Base de Dados (") + Servidor() + QLatin1Char(')')));
    EXPECT_EQ(TamCodCliente, 7);
    EXPECT_TRUE(janela.linhasSeleccionadas.empty());
}

// An error that a converter does not handle ends the whole run with its number
// and description, and the row it ended and those ticked after it named;
// what was written before it stays written.
TEST_F(ExecucaoConversao, ErroNumConversorTerminaACorrida)
{
    Espia();
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    antesDe = [this](const QString &conversor, QString &, int16_t &) {
        if (conversor == QLatin1String("Tabela")) {
            Ligacao l;
            l.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
            l.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao) values ('1000', 'Lisboa')"));
            l.Fecha();
        }
        if (conversor == QLatin1String("Movimentos"))
            throw ErroBD(-2147217865, QStringLiteral("Invalid object name 'ZDCL03'."));
    };

    ExecutaConversao();

    ASSERT_EQ(chamadas.size(), 3u); // the balances row never runs
    EXPECT_EQ(janela.linhasSeleccionadas, (std::vector<int>{0, 1}));
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[1].texto,
              QStringLiteral("-2147217865\nInvalid object name 'ZDCL03'.\nA linha \"Movimentos de Clientes/Produtos\" "
                             "não foi concluída; a linha \"Saldos Iniciais de Clientes\" não foi convertida."));
    EXPECT_EQ(janela.mensagens[1].icone, Icone::Erro);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabPostal"), QStringLiteral("Codigo = '1000'")), 1);
}

// Any other error escaping a converter ends the run the same way rather than
// taking the program down.
TEST_F(ExecucaoConversao, OutroErroTambemTerminaACorridaComMensagem)
{
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    antesDe = [](const QString &, QString &, int16_t &) { throw std::runtime_error("valor fora do intervalo"); };

    ExecutaConversao();

    EXPECT_EQ(chamadas.size(), 1u);
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[1].texto, QString::number(ErrosBD::Generico)
                                             + QStringLiteral("\nvalor fora do intervalo\nA linha \"Movimentos de "
                                                              "Clientes/Produtos\" não foi concluída; a linha \"Saldos "
                                                              "Iniciais de Clientes\" não foi convertida."));
    EXPECT_EQ(janela.mensagens[1].icone, Icone::Erro);
}

// The error that ends the run is the last line of the report, in the file
// and on top of the box, naming the row the run stopped on and the rows
// ticked it leaves unconverted; a run ended by a connection that did not
// open (its own message said why) says where.
TEST_F(ExecucaoConversao, ErroQueTerminaACorridaFicaNoRelatorioComALinha)
{
    struct Caso {
        const char *nome;
        std::function<void()> falha;
        QString linha;
    };
    const QString inicio = QStringLiteral("Execução Terminada com Erro-> Saldos Iniciais de Clientes -> ");
    const QString depois = QStringLiteral(". A linha \"Saldos Iniciais de Caixa\" não foi convertida.");
    const Caso casos[] = {
        {"database error", [] { throw ErroBD(19, QStringLiteral("UNIQUE constraint failed\n(ZdCl02, NumRegisto 3)")); },
         inicio + QStringLiteral("Erro 19: UNIQUE constraint failed (ZdCl02, NumRegisto 3)") + depois},
        {"other exception", [] { throw std::runtime_error("valor fora do intervalo"); },
         inicio + QStringLiteral("Erro %1: valor fora do intervalo").arg(ErrosBD::Generico) + depois},
        {"connection not opened", [] { throw LigacoesNaoAbertas{}; },
         inicio + QStringLiteral("a ligação à base de dados não abriu")},
    };
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    Linha(QStringLiteral("Saldos Iniciais de Caixa"), QStringLiteral("ZdCx02"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        chamadas.clear();
        antesDe = [&c](const QString &conversor, QString &, int16_t &) {
            if (conversor == QLatin1String("Saldos"))
                c.falha();
        };

        ExecutaConversao();

        EXPECT_EQ(chamadas.size(), 2u);
        ASSERT_FALSE(LinhasFicheiroRelatorio().isEmpty());
        EXPECT_EQ(LinhasFicheiroRelatorio().last(), c.linha);
        EXPECT_EQ(janela.LinhasRelatorio().value(0), c.linha);
    }
}

// With the real converters: a statement that fails inside one of them (its
// table dropped while the run yields) ends the run with the engine's error.
TEST_F(ExecucaoConversao, ErroDeUmConversorRealTerminaACorrida)
{
    CriaStaging();
    // A copy of the files, however small: an empty staging database is a copy that stopped.
    CriaTabelaStaging(QStringLiteral("ZDCL02\n  NumRegisto identity\n  Convertido varchar(1)\n"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    Linha(QStringLiteral("Saldos Iniciais de Fornecedores"), QStringLiteral("ZdFr02"));
    janela.aoProcessarEventos = [this] {
        if (janela.linhasSeleccionadas.size() == 1 && Conta(destino, QStringLiteral("sqlite_master"), QStringLiteral("name = 'ParamGeral'")) == 1) {
            destino.Executa(QStringLiteral("drop table ParamGeral"));
            destino.ConfirmaGrupo();
        }
    };

    ExecutaConversao();

    ASSERT_EQ(janela.mensagens.size(), 2u);
    const QString erro = janela.mensagens[1].texto;
    EXPECT_EQ(janela.mensagens[1].icone, Icone::Erro);
    const int quebra = erro.indexOf(QLatin1Char('\n'));
    ASSERT_GT(quebra, 0);
    bool numero = false;
    erro.left(quebra).toLong(&numero);
    EXPECT_TRUE(numero) << erro.toStdString();
    EXPECT_TRUE(erro.mid(quebra + 1).contains(QStringLiteral("ParamGeral"))) << erro.toStdString();
    EXPECT_EQ(janela.linhasSeleccionadas, (std::vector<int>{0}));
    EXPECT_EQ(janela.cursorEspera, 0);
}

// With the real converters: their own stops end only their call, each gets
// its own copy of the key, and the run goes on to its final message.
TEST_F(ExecucaoConversao, ParagensDosConversoresReaisNaoTerminamACorrida)
{
    CriaStaging();
    // A copy of the files, however small: an empty staging database is a copy that stopped.
    CriaTabelaStaging(QStringLiteral("ZDCL02\n  NumRegisto identity\n  Convertido varchar(1)\n"));
    destino.Executa(QStringLiteral("update ParamGeral set AnoCalculo = ' '"));
    destino.ConfirmaGrupo();
    janela.produtoSubstituto = QStringLiteral("SEMPROD");
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    Linha(QStringLiteral("Saldos Iniciais de Caixas"), QStringLiteral("zdcx02"));
    const QStringList destinos = DestinosDaLista();

    ExecutaConversao();

    EXPECT_EQ(janela.TextosMensagens(),
              (QStringList{QStringLiteral("Confirma a Importação ?"), QStringLiteral("Produto inexistente SEMPROD"),
                           QStringLiteral("Sem ano de Calculo definido!"), QStringLiteral("Sem ano de Calculo definido!"), Fim}));
    EXPECT_EQ(DestinosDaLista(), destinos);
    EXPECT_EQ(janela.cursorEspera, 0);
}

// The run clears the report; the converters' lines then stand newest first.
TEST_F(ExecucaoConversao, ORelatorioComecaLimpoEFicaDoMaisRecenteParaOMaisAntigo)
{
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Movimentos de Fornecedores/Produtos"), QStringLiteral("MovFornece"));
    janela.relatorio = QStringLiteral("da corrida anterior\r\n");
    antesDe = [](const QString &, QString &Tabela, int16_t &) {
        EscreveRelatorio(Tabela + QStringLiteral(" REPETIDO -> 1"));
        EscreveRelatorio(Tabela + QStringLiteral(" REPETIDO -> 2"));
    };

    ExecutaConversao();

    EXPECT_EQ(janela.LinhasRelatorio(), (QStringList{QStringLiteral("MovFornece REPETIDO -> 2"), QStringLiteral("MovFornece REPETIDO -> 1"),
                                                     QStringLiteral("MovCliente REPETIDO -> 2"), QStringLiteral("MovCliente REPETIDO -> 1")}));
}

// The report's file keeps each run's lines, oldest first, under a heading with
// the date and the rows the run converts; a row ticked while the run goes is
// named when reached; a second run adds its part after the first's.
TEST_F(ExecucaoConversao, OFicheiroDoRelatorioGuardaCadaCorridaPorOrdem)
{
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"), false);
    antesDe = [this](const QString &, QString &Tabela, int16_t &) {
        EscreveRelatorio(Tabela + QStringLiteral(" REPETIDO -> 1"));
        EscreveRelatorio(Tabela + QStringLiteral(" REPETIDO -> 2"));
        janela.tabelas[1].marcada = true;
    };

    ExecutaConversao();
    ExecutaConversao();

    const QString cabecalho = QStringLiteral("^==== \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - Passo 3: Converter Tabelas Seleccionadas ====$");
    const QStringList esperadas = {
        cabecalho, QStringLiteral("Linhas a converter:"), QStringLiteral("  Movimentos de Clientes/Produtos"),
        QStringLiteral("MovCliente REPETIDO -> 1"), QStringLiteral("MovCliente REPETIDO -> 2"),
        QStringLiteral("Linha marcada durante a execução: Movimentos de Caixa"),
        QStringLiteral("MovCaixa REPETIDO -> 1"), QStringLiteral("MovCaixa REPETIDO -> 2"),
        QString(),
        cabecalho, QStringLiteral("Linhas a converter:"), QStringLiteral("  Movimentos de Clientes/Produtos"),
        QStringLiteral("  Movimentos de Caixa"),
        QStringLiteral("MovCliente REPETIDO -> 1"), QStringLiteral("MovCliente REPETIDO -> 2"),
        QStringLiteral("MovCaixa REPETIDO -> 1"), QStringLiteral("MovCaixa REPETIDO -> 2"),
    };
    const QStringList linhas = LinhasFicheiroRelatorio();
    ASSERT_EQ(linhas.size(), esperadas.size()) << linhas.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < linhas.size(); ++i) {
        if (esperadas[i] == cabecalho)
            EXPECT_TRUE(QRegularExpression(cabecalho).match(linhas[i]).hasMatch()) << linhas[i].toStdString();
        else
            EXPECT_EQ(linhas[i], esperadas[i]) << "line " << i + 1;
    }
    // The box holds the last run alone, newest first.
    EXPECT_EQ(janela.LinhasRelatorio().first(), QStringLiteral("MovCaixa REPETIDO -> 2"));
    EXPECT_EQ(janela.LinhasRelatorio().size(), 4);
}

// A report file that cannot be written (here a folder stands in its place)
// is said once in the box, and the run converts every row to its end.
TEST_F(ExecucaoConversao, FicheiroDoRelatorioQueNaoSeEscreveNaoParaACorrida)
{
    Espia();
    ASSERT_TRUE(QDir().mkpath(CaminhoRelatorio()));
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    antesDe = [](const QString &, QString &Tabela, int16_t &) { EscreveRelatorio(Tabela + QStringLiteral(" REPETIDO -> 1")); };

    ExecutaConversao();

    EXPECT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(janela.TextosMensagens(), (QStringList{QStringLiteral("Confirma a Importação ?"), Fim}));
    const QStringList linhas = janela.LinhasRelatorio();
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas.mid(0, 2), (QStringList{QStringLiteral("ZdCl02 REPETIDO -> 1"), QStringLiteral("MovCliente REPETIDO -> 1")}));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Aviso: não foi possível escrever o relatório no ficheiro \"") + CaminhoRelatorio()))
        << linhas[2].toStdString();
}

// A command clicked while the run yields does nothing: one question, one pass.
TEST_F(ExecucaoConversao, OutroComandoDuranteACorridaNaoFazNada)
{
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    std::vector<bool> aceites;
    janela.aoProcessarEventos = [&aceites] { aceites.push_back(ExecutaComando(ExecutaConversao)); };

    EXPECT_TRUE(ExecutaComando(ExecutaConversao));

    EXPECT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(janela.TextosMensagens(), (QStringList{QStringLiteral("Confirma a Importação ?"), Fim}));
    ASSERT_FALSE(aceites.empty());
    for (bool a : aceites)
        EXPECT_FALSE(a);
    EXPECT_FALSE(ComandoEmCurso());
}

// A row started and not finished (by an earlier run, kept in the target) runs
// first when ticked with others, then the others in list order; it runs again
// in its place only when still unfinished (refused until the rows above it
// ran) or asked for again by one of them.
TEST_F(ExecucaoConversao, LinhaPorConcluirCorrePrimeiro)
{
    const struct {
        const char *nome;
        bool conclui;      // its call reaches its end
        bool pedidaDeNovo; // the row above it asks it to convert again
        bool outraVez;     // so it runs in its place too
    } casos[] = {
        {"finished at once", true, false, false},
        {"still unfinished", false, false, true},
        {"asked again by a row above it", true, true, true},
    };
    Espia();
    Linha(QStringLiteral("Vendedores"), QStringLiteral("TabVendedor"));
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"));
    Linha(QStringLiteral("Saldos Iniciais de Clientes"), QStringLiteral("ZdCl02"));
    PreparaLinhasPorConverter(destino);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        chamadas.clear();
        destino.Executa(QStringLiteral("delete from LinhasPorConverter"));
        RegistaInicioLinha(destino, QStringLiteral("MovCaixa"));
        destino.ConfirmaGrupo();
        antesDe = [this, &c](const QString &, QString &Tabela, int16_t &) {
            Ligacao l;
            l.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
            if (Tabela == QLatin1String("MovCaixa") && c.conclui)
                RegistaFimLinha(l, Tabela);
            if (Tabela == QLatin1String("MovCliente") && c.pedidaDeNovo)
                PedeLinhaPorConverter(l, QStringLiteral("MovCaixa"), Tabela, MotivoLinhaPorConverter::Atribuicoes, {});
            l.Fecha();
        };

        ExecutaConversao();

        std::vector<Chamada> esperadas = {
            {QStringLiteral("Movimentos"), QStringLiteral("MovCaixa"), 0},
            {QStringLiteral("Tabela"), QStringLiteral("TabVendedor"), 0},
            {QStringLiteral("BancosCaixas"), QStringLiteral("TABVENDEDOR"), 0},
            {QStringLiteral("Movimentos"), QStringLiteral("MovCliente"), 0},
            {QStringLiteral("Saldos"), QStringLiteral("ZdCl02"), 0},
        };
        if (c.outraVez)
            esperadas.insert(esperadas.end() - 1, {QStringLiteral("Movimentos"), QStringLiteral("MovCaixa"), 0});
        EXPECT_EQ(chamadas, esperadas);
    }
}

// A run that ends with an error names in its report, above the error's line,
// the row it left unfinished, as its closing message would have.
TEST_F(ExecucaoConversao, ErroNomeiaALinhaPorConcluir)
{
    Espia();
    Linha(QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"));
    Linha(QStringLiteral("Movimentos de Caixa"), QStringLiteral("MovCaixa"));
    antesDe = [this](const QString &, QString &Tabela, int16_t &) {
        if (Tabela != QLatin1String("MovCaixa"))
            return;
        // Its first writes committed, then an error.
        Ligacao l;
        l.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
        PreparaLinhasPorConverter(l);
        RegistaInicioLinha(l, Tabela);
        l.Fecha();
        throw ErroBD(19, QStringLiteral("UNIQUE constraint failed"));
    };

    ExecutaConversao();

    const QStringList linhas = LinhasFicheiroRelatorio();
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas.last(), QStringLiteral("Execução Terminada com Erro-> Movimentos de Caixa -> Erro 19: UNIQUE constraint failed"));
    EXPECT_EQ(linhas[linhas.size() - 2],
              QStringLiteral("Converter de Novo-> Movimentos de Caixa: a sua conversão foi interrompida antes do fim; "
                             "converta-a de novo, até ao fim, antes das outras linhas."));
}

} // namespace
