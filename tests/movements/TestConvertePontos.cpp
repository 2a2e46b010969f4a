#include "ConversaoMovimentosTeste.h"

#include "common/Definicoes.h"
#include "movements/ConvertePontos.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"
#include "support/StagingPontos.h"

#include <QDate>

#include <functional>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

const char *const ColunasPontos[] = {
    "ClientePontos", "ControlaContaCorrente", "ValorIliq", "ValorDesc", "ValorIVA", "ValorCarrespondenteSoma",
    "ValorCarrespondenteSubtrai", "PontosSomaValor", "PontosSubtraiValor", "PedeConfirmacaoLancamentos",
    "ValorMinimoPontos", "TipoControloSoma", "TipoControloSubtrai", "TipoControloDevolve",
};

class ConvertePontosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaStagingPontos(staging);
        TamCodCliente = 0;
    }

    void Cartao(const char *cartao)
    {
        Insere(staging, QStringLiteral("ZdGi05"), {QStringLiteral("Convertido"), QStringLiteral("Cartao")},
               {QStringLiteral("N"), U(cartao)});
    }
    void ClienteOrigem(const char *codi, const char *compP, const char *valoC = "0")
    {
        Insere(staging, QStringLiteral("ZdCl01"),
               {QStringLiteral("Convertido"), QStringLiteral("Codi"), QStringLiteral("COMP_P"), QStringLiteral("VALO_C")},
               {QStringLiteral("N"), U(codi), Dinheiro(compP).ParaVariant(), Dinheiro(valoC).ParaVariant()});
    }
    void Cliente(const char *codigo, bool pontos = false)
    {
        Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("ClientePontos")},
               {U(codigo), pontos ? QVariant(1) : QVariant()});
    }
    void CartaoConhecido(const char *cliente, const char *cartao)
    {
        Insere(destino, QStringLiteral("PontosCartoes"), {QStringLiteral("Cliente"), QStringLiteral("NumCartao")},
               {U(cliente), U(cartao)});
    }

    void Cartoes() { ConvertePontosCartoes(staging, destino); }
    void Creditos() { ConvertePontosCreditos(staging, destino); }

    bool Marcado(const char *cliente)
    {
        const QVariantMap c =
            PrimeiraLinha(destino, QStringLiteral("select * from Clientes where Codigo='%1'").arg(U(cliente)));
        bool todos = true, algum = false;
        for (const char *coluna : ColunasPontos) {
            const QVariant v = c.value(U(coluna));
            const int esperado = QByteArray(coluna).startsWith("TipoControlo") ? 2 : 1;
            todos = todos && !v.isNull() && v.toInt() == esperado;
            algum = algum || !v.isNull();
        }
        EXPECT_EQ(todos, algum) << cliente << ": points columns set in part";
        return todos;
    }

    static QString Hoje() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
};

// The opening points: whole, halves to the even number, the sign in Afecta alone.
TEST_F(ConvertePontosTeste, SaldoInicialDePontosDoCartao)
{
    const struct {
        const char *compP;
        const char *afecta; // nullptr: no row
        const char *pontos;
    } casos[] = {
        {"12.5", "+", "12"}, {"13.5", "+", "14"}, {"-7.5", "-", "8"}, {"0.4", "+", "0"},
        {"-0.5", "-", "0"}, {"2.51", "+", "3"}, {"0", nullptr, nullptr},
    };
    TamCodCliente = 10;
    Cliente("0000000123");
    Cartao("00123");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.compP);
        destino.Executa(QStringLiteral("delete from PontosHistorico"));
        staging.Executa(QStringLiteral("delete from ZdCl01"));
        ClienteOrigem("00123", c.compP);

        Cartoes();

        EXPECT_TRUE(Marcado("0000000123"));
        if (!c.afecta) {
            EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 0);
            continue;
        }
        ASSERT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 1);
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("PontosHistorico"));
        const QByteArray hoje = Hoje().toLatin1();
        const Colunas esperadas = {
            {"Terceiro", "0000000123"}, {"CliFor", "C"}, {"NumCartao", "00123"}, {"Tipo", ""}, {"Numero", ""},
            {"Data", hoje.constData()}, {"Afecta", c.afecta}, {"ValorIncid", c.pontos}, {"Pontos", c.pontos},
            {"LancManual", "1"}, {"Utilizador", "00"}, {"Observa", "Saldo Inicial (criado a partir da conversão)"},
        };
        ComparaColunas(linha, esperadas, c.compP);
        TodasDefinidas(linha, {&esperadas}, c.compP);
    }
    EXPECT_EQ(janela.relatorio, QString());
    EXPECT_TRUE(janela.mensagens.empty());
}

// Cards whose number is 0, or that begin with no number, mark nobody, even
// where a client holds that very code; a card without a client is passed over.
TEST_F(ConvertePontosTeste, CartoesPassadosAoLado)
{
    const struct {
        const char *cartao;
        bool marca;
    } casos[] = {
        {"ABC", false}, {"000", false}, {"0.00", false}, {"-0", false},
        {"7", true}, {"0.5", true}, {"12A", true},
    };
    for (const auto &c : casos) {
        Cartao(c.cartao);
        Cliente(c.cartao);
        ClienteOrigem(c.cartao, "10");
    }
    Cartao("99"); // no such client
    ClienteOrigem("99", "10");

    Cartoes();

    QStringList comHistorico;
    for (const auto &c : casos) {
        EXPECT_EQ(Marcado(c.cartao), c.marca) << c.cartao;
        if (c.marca)
            comHistorico << U(c.cartao);
    }
    comHistorico.sort();
    QStringList escritos;
    for (const auto &c : casos)
        if (Conta(destino, QStringLiteral("PontosHistorico"), QStringLiteral("NumCartao='%1'").arg(U(c.cartao))) == 1)
            escritos << U(c.cartao);
    escritos.sort();
    EXPECT_EQ(escritos, comHistorico);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), comHistorico.size());
    // The card whose client the target lacks is named, not passed by unseen.
    EXPECT_EQ(janela.LinhasRelatorio(), QStringList{U("Pontos não Lançados-> Cliente 99 inexistente (ZdGi05 Cartão 99)")});
}

// The history where the target does not know the pair of client and card,
// the credit where it does; a client code shorter than five characters is
// its own card.
TEST_F(ConvertePontosTeste, HistoricoECreditosPeloCartaoConhecido)
{
    TamCodCliente = 10;
    for (const char *c : {"00001", "00002", "12345"}) {
        Cartao(c);
        Cliente((QByteArray("00000") + c).constData());
    }
    CartaoConhecido("0000000001", "00001");
    CartaoConhecido("0000012345", "12345");
    CartaoConhecido("0000000002", "00009"); // another card of the same client
    ClienteOrigem("00001", "10", "5");
    ClienteOrigem("00002", "20", "6");
    ClienteOrigem("12345", "0", "-15.5");
    // Points clients of an earlier conversion, with codes of other lengths.
    Cliente("123", true);
    CartaoConhecido("123", "123");
    ClienteOrigem("123", "0", "7.25");
    Cliente("77", true); // its card unknown to the target
    ClienteOrigem("77", "0", "3");

    Cartoes();

    ASSERT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 1);
    EXPECT_EQ(UltimaLinha(destino, QStringLiteral("PontosHistorico")).value(QStringLiteral("Terceiro")).toString(),
              QStringLiteral("0000000002"));
    EXPECT_EQ(Conta(destino, QStringLiteral("Clientes"), QStringLiteral("ClientePontos=1")), 5);

    janela.maximo = 0;
    Creditos();

    EXPECT_EQ(janela.maximo, 6);
    EXPECT_EQ(janela.valor, 5);
    const QByteArray hoje = Hoje().toLatin1();
    const struct {
        const char *cliente, *cartao, *credito, *afecta;
    } esperados[] = {
        {"0000000001", "00001", "5", "+"},
        {"0000012345", "12345", "-15.5", "-"},
        {"123", "123", "7.25", "+"},
    };
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosCreditos")), 3);
    for (const auto &e : esperados) {
        const QVariantMap linha = PrimeiraLinha(
            destino, QStringLiteral("select * from PontosCreditos where Terceiro='%1'").arg(U(e.cliente)));
        const Colunas colunas = {
            {"CliFor", "C"}, {"Terceiro", e.cliente}, {"Data", hoje.constData()}, {"Tipo", ""}, {"Numero", ""},
            {"NumCartao", e.cartao}, {"Pontos", "0"}, {"Credito", e.credito}, {"Afecta", e.afecta},
            {"Utilizador", "00"}, {"Identifica", ""},
        };
        ComparaColunas(linha, colunas, e.cliente);
        TodasDefinidas(linha, {&colunas}, e.cliente);
    }
    EXPECT_EQ(janela.relatorio, QString());
}

// An error that ends a card's opening points or a client's credit names the
// source client row it came from.
TEST_F(ConvertePontosTeste, ErroNomeiaOClienteDeOrigem)
{
    Cartao("00001");
    Cliente("00001");
    ClienteOrigem("00001", "3000000000"); // more points than the column holds
    Cliente("77", true);
    CartaoConhecido("77", "77");
    ClienteOrigem("77", "0", "3");
    destino.Executa(QStringLiteral("create trigger Recusa before insert on PontosCreditos "
                                   "begin select raise(abort, 'crédito recusado'); end"));
    destino.ConfirmaGrupo();

    const struct {
        const char *rotina;
        std::function<void()> corre;
        const char *texto;
        const char *linha;
    } casos[] = {
        {"cartões", [this] { Cartoes(); }, "Capacidade excedida", "(ZdCl01, NumRegisto 1)"},
        {"créditos", [this] { Creditos(); }, "crédito recusado", "(ZdCl01, NumRegisto 2)"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rotina);
        try {
            c.corre();
            ADD_FAILURE() << "no error";
        } catch (const ErroBD &e) {
            EXPECT_TRUE(e.Descricao().startsWith(U(c.texto))) << e.what();
            EXPECT_TRUE(e.Descricao().endsWith(U(c.linha))) << e.what();
        }
        // The routine the error left unfinished would hold the next one back.
        destino.Executa(QStringLiteral("delete from LinhasPorConverter"));
        destino.ConfirmaGrupo();
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")) + Conta(destino, QStringLiteral("PontosCreditos")), 0);
}

// The bar: the distinct non-empty cards, one step each; nothing to do on an
// empty file but the bar.
TEST_F(ConvertePontosTeste, BarraDeProgresso)
{
    Cartoes();
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 0);

    for (const char *c : {"5", "5", "", "6", "ABC"})
        Cartao(c);
    const int repinturas = janela.repinturas;
    Cartoes();
    EXPECT_EQ(janela.maximo, 4);
    EXPECT_EQ(janela.valor, 3);
    EXPECT_EQ(janela.repinturas - repinturas, 3);
}

// The delete option removes what these routines wrote, and only that: the
// cards the target knows stay, and so do points and credits it wrote itself;
// each opening row is then written once again.
TEST_F(ConvertePontosTeste, EliminarMantemOsCartoes)
{
    Cartao("1");
    Cartao("2");
    Cliente("1");
    Cliente("2");
    CartaoConhecido("2", "2");
    ClienteOrigem("1", "40", "0");
    ClienteOrigem("2", "0", "9");
    Insere(destino, QStringLiteral("PontosHistorico"), {QStringLiteral("Terceiro"), QStringLiteral("Observa")},
           {QStringLiteral("1"), QStringLiteral("Venda")});
    Insere(destino, QStringLiteral("PontosCreditos"), {QStringLiteral("Terceiro"), QStringLiteral("Tipo")},
           {QStringLiteral("2"), QStringLiteral("FAC")});

    // Run again without the delete option, too: each opening row stays once.
    int vez = 0;
    for (int eliminar : {0, 0, 1, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "run " << ++vez << ", delete " << eliminar);
        janela.eliminar = eliminar;
        Cartoes();
        Creditos();
        EXPECT_EQ(Conta(destino, QStringLiteral("PontosCartoes"), QStringLiteral("Cliente='2' and NumCartao='2'")), 1);
        EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico"), QStringLiteral("Observa='Venda'")), 1);
        EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico"), QStringLiteral("Terceiro='1' and Pontos=40")), 1);
        EXPECT_EQ(Conta(destino, QStringLiteral("PontosCreditos"), QStringLiteral("Tipo='FAC'")), 1);
        EXPECT_EQ(Conta(destino, QStringLiteral("PontosCreditos"), QStringLiteral("Terceiro='2' and Credito=9")), 1);
    }
    EXPECT_EQ(Conta(staging, QStringLiteral("ZdCl01"), QStringLiteral("Convertido<>'N'")), 0);
}

// What an earlier run posted is known by client and card as the server
// compares them: a value read back with trailing blanks (a char column) is
// the same client, and its opening row is not written again.
TEST_F(ConvertePontosTeste, JaLancadoComoOServidorCompara)
{
    Cartao("1");
    Cliente("1");
    Cliente("2", true);
    CartaoConhecido("2", "2");
    ClienteOrigem("1", "40", "0");
    ClienteOrigem("2", "0", "9");
    Cartoes();
    Creditos();
    destino.Executa(QStringLiteral("update PontosHistorico set Terceiro = Terceiro || '  ', NumCartao = NumCartao || ' '"));
    destino.Executa(QStringLiteral("update PontosCreditos set Terceiro = Terceiro || '  ', NumCartao = NumCartao || ' '"));
    destino.ConfirmaGrupo();

    janela.eliminar = 0;
    Cartoes();
    Creditos();
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosCreditos")), 1);
}

} // namespace

namespace {

// The loyalty points as the movement conversion reaches them, by their keys.
class PontosPelaConversao : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        CriaStagingPontos(staging);
        Insere(staging, QStringLiteral("ZdGi05"), {QStringLiteral("Convertido"), QStringLiteral("Cartao")},
               {QStringLiteral("N"), QStringLiteral("1")});
        Insere(staging, QStringLiteral("ZdCl01"),
               {QStringLiteral("Convertido"), QStringLiteral("Codi"), QStringLiteral("COMP_P"), QStringLiteral("VALO_C")},
               {QStringLiteral("N"), QStringLiteral("1"), 30, 4.5});
        // Client 2 holds a card the target knows: its credit is converted.
        Insere(destino, QStringLiteral("PontosCartoes"), {QStringLiteral("Cliente"), QStringLiteral("NumCartao")},
               {QStringLiteral("2"), QStringLiteral("2")});
        destino.Executa(QStringLiteral("update Clientes set ClientePontos=1 where Codigo='2'"));
        destino.ConfirmaGrupo();
        Insere(staging, QStringLiteral("ZdCl01"),
               {QStringLiteral("Convertido"), QStringLiteral("Codi"), QStringLiteral("COMP_P"), QStringLiteral("VALO_C")},
               {QStringLiteral("N"), QStringLiteral("2"), 0, 8});
    }

    int Historico() { return Conta(destino, QStringLiteral("PontosHistorico"), QStringLiteral("Terceiro='1' and Pontos=30")); }
    int Creditos() { return Conta(destino, QStringLiteral("PontosCreditos"), QStringLiteral("Terceiro='2' and Credito=8")); }
    int PontosCliente1()
    {
        return Conta(destino, QStringLiteral("Clientes"), QStringLiteral("Codigo='1' and ClientePontos=1"));
    }
};

// "Pontos" runs the cards (the staging connection first: the cards are read
// there, the clients in the target), "PontosCreditos" the credits; the key in
// any case, the caller's key upper-cased.
TEST_F(PontosPelaConversao, CadaChaveCorreASuaRotina)
{
    const struct {
        const char *chave;
        const char *maiusculas;
        int historico, creditos;
    } casos[] = {
        {"pontos", "PONTOS", 1, 0},
        {"PONTOSCREDITOS", "PONTOSCREDITOS", 0, 1},
        {"PontosCreditos", "PONTOSCREDITOS", 0, 1},
        {"Pontos ", "PONTOS ", 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.chave);
        destino.Executa(QStringLiteral("delete from PontosHistorico"));
        destino.Executa(QStringLiteral("delete from PontosCreditos"));
        destino.Executa(QStringLiteral("update Clientes set ClientePontos=Null where Codigo='1'"));
        destino.ConfirmaGrupo();
        QString tabela = U(c.chave);
        int16_t eliminar = 0;

        ConverteTabelaMovimentos(tabela, eliminar);

        EXPECT_EQ(tabela, U(c.maiusculas));
        EXPECT_EQ(Historico(), c.historico);
        EXPECT_EQ(PontosCliente1(), c.historico);
        EXPECT_EQ(Creditos(), c.creditos);
        EXPECT_TRUE(janela.mensagens.empty());
    }
}

// The routines read the window's delete option themselves: the frame's
// argument is not passed on.
TEST_F(PontosPelaConversao, EliminarDaJanelaNaoDoArgumento)
{
    Converte(QStringLiteral("Pontos"));
    Converte(QStringLiteral("PontosCreditos"));
    const int historico = Valor(destino, QStringLiteral("select NumRegisto from PontosHistorico")).toInt();
    const int credito = Valor(destino, QStringLiteral("select NumRegisto from PontosCreditos")).toInt();

    const struct {
        int16_t argumento;
        int caixa;
        bool refeitos;
    } casos[] = {
        {1, 0, false},
        {0, 1, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caixa);
        janela.eliminar = c.caixa;
        Converte(QStringLiteral("Pontos"), c.argumento);
        Converte(QStringLiteral("PontosCreditos"), c.argumento);
        const int primeiroHistorico = Conta(destino, QStringLiteral("PontosHistorico"),
                                            QStringLiteral("NumRegisto=%1").arg(historico));
        const int primeiroCredito =
            Conta(destino, QStringLiteral("PontosCreditos"), QStringLiteral("NumRegisto=%1").arg(credito));
        EXPECT_EQ(primeiroHistorico, c.refeitos ? 0 : 1);
        EXPECT_EQ(primeiroCredito, c.refeitos ? 0 : 1);
        EXPECT_GE(Historico(), 1);
        EXPECT_GE(Creditos(), 1);
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosCartoes")), 1);
}

// Without the substitute product nothing runs for these keys either.
TEST_F(PontosPelaConversao, ProdutoSubstitutoInexistente)
{
    janela.produtoSubstituto = QStringLiteral("NAOHA");
    janela.eliminar = 1;
    for (const char *chave : {"Pontos", "PontosCreditos"}) {
        SCOPED_TRACE(chave);
        janela.mensagens.clear();
        Converte(U(chave), 1);
        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("Produto inexistente NAOHA"));
    }
    EXPECT_EQ(PontosCliente1(), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosHistorico")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosCreditos")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("PontosCartoes")), 1);
}

} // namespace
