#include "allocations/ComandosAtribuicoes.h"
#include "common/Montante.h"
#include "support/ServidorTeste.h"

#include "db/Registos.h"

#include <QLocale>

namespace {

using Terceiros = JanelaConversor::Terceiros;

// A document of the party (or of another, when codigo is given); its type is
// "T" + its effect and its year the start of its date.
struct Doc {
    const char *numero;
    const char *afecta;
    const char *data;
    const char *saldo;
    const char *codigo = nullptr;
};

class AtribuicaoAntiguidade : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        ServidorTeste::TearDown();
    }

    static QString Tabela(bool fornecedores) { return fornecedores ? QStringLiteral("MovFornece") : QStringLiteral("MovCliente"); }
    static Terceiros Lado(bool fornecedores) { return fornecedores ? Terceiros::Fornecedores : Terceiros::Clientes; }

    void Insere(bool fornecedores, const Doc &d, const QString &codigo = QStringLiteral("CLI1"))
    {
        const QString data = QLatin1String(d.data);
        const QVariant saldo = d.saldo ? Montante::DeTexto(QLatin1String(d.saldo))->ParaVariant() : QVariant();
        ServidorTeste::Insere(destino, Tabela(fornecedores),
                              {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Data"),
                               QStringLiteral("Ano"), QStringLiteral("Afecta"), QStringLiteral("TotalDoc"), QStringLiteral("SaldoDoc")},
                              {d.codigo ? QString::fromUtf8(d.codigo) : codigo, QStringLiteral("T") + QLatin1String(d.afecta),
                               QLatin1String(d.numero), data, data.left(4), QLatin1String(d.afecta), saldo, saldo});
    }

    void Corre(bool fornecedores, const QString &codigo)
    {
        janela.codigoAtribuicao[fornecedores ? 1 : 0] = codigo;
        if (fornecedores)
            AtribuiPorAntiguidadeFornecedores();
        else
            AtribuiPorAntiguidadeClientes();
    }

    QString Saldo(bool fornecedores, const QString &numero)
    {
        const QVariant v = Valor(destino, QStringLiteral("select SaldoDoc from %1 where Numero='%2'").arg(Tabela(fornecedores), numero));
        return v.isNull() ? QStringLiteral("Null") : Montante::DeVariant(v).ParaTexto();
    }

    // "settling>charge amount" per Atribui row, in the order written.
    QStringList Atribuicoes()
    {
        QStringList r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select Num0,Num1,Avalor from Atribui order by NumRegisto"));
        while (!rs.Fim()) {
            r << rs.Valor(0).toString() + QLatin1Char('>') + rs.Valor(1).toString() + QLatin1Char(' ')
                     + Montante::DeVariant(rs.Valor(2)).ParaTexto();
            rs.MoveSeguinte();
        }
        return r;
    }

    void EsperaConcluido()
    {
        ASSERT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Processo Concluído")});
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Informacao);
        EXPECT_EQ(janela.mensagens[0].titulo, QStringLiteral("Pontrel"));
        EXPECT_EQ(janela.cursorEspera, 0);
    }
};

struct CasoAntiguidade {
    const char *nome;
    bool fornecedores;
    std::vector<Doc> docs;
    QStringList atribuicoes;
    QStringList saldos; // every document's balance afterwards, in the order of docs
};

void PrintTo(const CasoAntiguidade &c, std::ostream *os)
{
    *os << c.nome;
}

class Emparelhamento : public AtribuicaoAntiguidade, public ::testing::WithParamInterface<CasoAntiguidade> {};

TEST_P(Emparelhamento, AtribuiOsMaisAntigosPrimeiro)
{
    const CasoAntiguidade &c = GetParam();
    for (const Doc &d : c.docs)
        Insere(c.fornecedores, d);

    Corre(c.fornecedores, QStringLiteral("CLI1"));

    EXPECT_EQ(Atribuicoes(), c.atribuicoes);
    QStringList saldos;
    for (const Doc &d : c.docs)
        saldos << Saldo(c.fornecedores, QLatin1String(d.numero));
    EXPECT_EQ(saldos, c.saldos);
    const QStringList linhas = janela.RelatorioAtribuicao(Lado(c.fornecedores)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(linhas.size(), c.atribuicoes.size());
    EXPECT_EQ(janela.RelatorioAtribuicao(Lado(!c.fornecedores)), QString());
    EsperaConcluido();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Emparelhamento,
    ::testing::Values(
        CasoAntiguidade{"UmContraTres", false,
                        {{"S1", "C+", "2014-05-01", "100"}, {"C1", "D+", "2014-01-10", "30"}, {"C2", "D+", "2014-02-10", "50"},
                         {"C3", "D+", "2014-03-10", "40"}},
                        {"S1>C1 30", "S1>C2 50", "S1>C3 20"},
                        {"0", "0", "0", "20"}},
        CasoAntiguidade{"SaldosIguaisFechamAmbos", false,
                        {{"S1", "C+", "2014-01-01", "50"}, {"S2", "D-", "2014-01-02", "30"}, {"C1", "D+", "2014-01-01", "50"},
                         {"C2", "D+", "2014-01-05", "40"}},
                        {"S1>C1 50", "S2>C2 30"},
                        {"0", "0", "0", "10"}},
        CasoAntiguidade{"DebitoMaiorFicaComOResto", false,
                        {{"S1", "C+", "2014-01-01", "80"}, {"S2", "C+", "2014-01-02", "300"}, {"C1", "D+", "2014-01-01", "200"},
                         {"C2", "D+", "2014-01-03", "10"}},
                        {"S1>C1 80", "S2>C1 120", "S2>C2 10"},
                        {"0", "170", "0", "0"}},
        CasoAntiguidade{"DebitoPosteriorAindaELiquidado", false,
                        {{"S1", "C+", "2014-01-01", "25.5"}, {"C1", "D+", "2014-12-31", "30"}},
                        {"S1>C1 25.5"},
                        {"0", "4.5"}},
        CasoAntiguidade{"MesmaDataPorOrdemDeRegisto", false,
                        {{"S1", "C+", "2014-01-01", "60"}, {"C2", "D+", "2014-03-01", "40"}, {"C1", "D+", "2014-03-01", "40"}},
                        {"S1>C2 40", "S1>C1 20"},
                        {"0", "0", "20"}},
        CasoAntiguidade{"OutrosEfeitosESaldosNaoEntram", false,
                        {{"S1", "C+", "2014-01-01", "100"}, {"N1", "NA", "2014-01-01", "10"}, {"N2", "S+", "2014-01-01", "10"},
                         {"N3", "S-", "2014-01-01", "10"}, {"N4", "C-", "2014-01-01", "10"}, {"N5", "D+", "2014-01-01", "0"},
                         {"N6", "D+", "2014-01-01", "-5"}, {"N7", "D+", "2014-01-01", nullptr}, {"N8", "C+", "2014-01-01", "-3"},
                         {"X1", "D+", "2013-01-01", "10", "CLI2"}, {"C1", "D+", "2014-06-01", "30"}},
                        {"S1>C1 30"},
                        {"70", "10", "10", "10", "10", "0", "-5", "Null", "-3", "10", "0"}},
        CasoAntiguidade{"SemDebitosAbertosNadaMuda", false,
                        {{"S1", "C+", "2014-01-01", "100"}, {"S2", "D-", "2014-01-02", "5"}},
                        {},
                        {"100", "5"}},
        CasoAntiguidade{"FornecedoresComOsSeusEfeitos", true,
                        {{"S1", "D+", "2014-01-01", "70"}, {"S2", "C-", "2014-02-01", "20"}, {"N1", "D-", "2014-01-01", "50"},
                         {"N2", "C+", "2014-01-01", "0"}, {"C1", "C+", "2014-01-05", "60"}, {"C2", "C+", "2014-01-06", "60"}},
                        {"S1>C1 60", "S1>C2 10", "S2>C2 20"},
                        {"0", "0", "50", "0", "0", "30"}}),
    [](const ::testing::TestParamInfo<CasoAntiguidade> &i) { return std::string(i.param.nome); });

TEST_F(AtribuicaoAntiguidade, LinhaDeAtribuiComOsDoisDocumentos)
{
    Insere(false, {"00000007", "C+", "2014-05-01", "100"}, QStringLiteral("abc"));
    Insere(false, {"00000003", "D+", "2013-11-30", "40"}, QStringLiteral("abc"));

    // The database compares codes without regard to case or trailing blanks;
    // the row keeps the stored code.
    Corre(false, QStringLiteral("ABC "));

    Registos r;
    r.Abre(destino, QStringLiteral("select Tipo0,Ano0,Num0,Data0,Tipo1,Ano1,Num1,Data1,Avalor,CliFor,Terceiro,Utilizador,"
                                   "ConfPassa,DataSys from Atribui"));
    ASSERT_FALSE(r.Fim());
    QStringList colunas;
    for (int i = 0; i < 13; ++i)
        colunas << r.Valor(i).toString();
    EXPECT_EQ(colunas, (QStringList{"TC+", "2014", "00000007", "2014-05-01", "TD+", "2013", "00000003", "2013-11-30", "40", "C",
                                    "abc", "00", "5"}));
    EXPECT_FALSE(r.Valor(13).isNull());
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes),
              QStringLiteral("Documento TC+ - nº 00000007 - 2014   ->   TD+ - nº 00000003 - 2013  Valor de                40.00\r\n"));
    EsperaConcluido();
}

struct CasoValor {
    const char *nome;
    const char *valor;
    const char *texto; // the last piece of the report line
};

void PrintTo(const CasoValor &c, std::ostream *os)
{
    *os << c.nome;
}

class ValorNoRelatorio : public AtribuicaoAntiguidade, public ::testing::WithParamInterface<CasoValor> {};

TEST_P(ValorNoRelatorio, NoFormatoMonetarioRegionalAVinteCaracteres)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const CasoValor &c = GetParam();
    Insere(false, {"S1", "C+", "2014-01-01", c.valor});
    Insere(false, {"C1", "D+", "2014-01-01", c.valor});
    Corre(false, QStringLiteral("CLI1"));
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes),
              QStringLiteral("Documento TC+ - nº S1 - 2014   ->   TD+ - nº C1 - 2014  Valor de ") + QString::fromUtf8(c.texto)
                  + QStringLiteral("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Casos, ValorNoRelatorio,
                         ::testing::Values(CasoValor{"Agrupado", "1234.5", "           $1,234.50"},
                                           CasoValor{"ArredondadoADuasCasas", "10.125", "              $10.13"},
                                           CasoValor{"MaisLongoFicaInteiro", "1234567890123.45", "$1,234,567,890,123.45"}),
                         [](const ::testing::TestParamInfo<CasoValor> &i) { return std::string(i.param.nome); });

struct CasoRecibo {
    const char *nome;
    const char *terceiro;
    const char *cliFor;
    const char *processado; // nullptr: Null
    bool bloqueia;
};

void PrintTo(const CasoRecibo &c, std::ostream *os)
{
    *os << c.nome;
}

class RecibosPendentes : public AtribuicaoAntiguidade, public ::testing::WithParamInterface<CasoRecibo> {};

TEST_P(RecibosPendentes, SoRecibosPorProcessarDoTerceiroBloqueiam)
{
    const CasoRecibo &c = GetParam();
    Insere(false, {"S1", "C+", "2014-01-01", "10"});
    Insere(false, {"C1", "D+", "2014-01-01", "10"});
    ServidorTeste::Insere(destino, QStringLiteral("LinRec"), {QStringLiteral("Terceiro"), QStringLiteral("CliFor"), QStringLiteral("Processado")},
                          {QLatin1String(c.terceiro), QLatin1String(c.cliFor), c.processado ? QVariant(QLatin1String(c.processado)) : QVariant()});
    janela.relatorioAtribuicao[0] = QStringLiteral("antigo\r\n");

    Corre(false, QStringLiteral("CLI1"));

    if (c.bloqueia) {
        ASSERT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Existem recibos pendentes para este cliente.")});
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Exclamacao);
        EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
        EXPECT_EQ(Saldo(false, QStringLiteral("S1")), QStringLiteral("10"));
        EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QString());
        EXPECT_EQ(janela.cursorEspera, 0);
    } else {
        EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("S1>C1 10")});
        EsperaConcluido();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, RecibosPendentes,
                         ::testing::Values(CasoRecibo{"PorProcessar", "CLI1", "C", "N", true},
                                           CasoRecibo{"ProcessadoVazio", "CLI1", "C", "", true},
                                           CasoRecibo{"Processado", "CLI1", "C", "S", false},
                                           CasoRecibo{"ProcessadoNulo", "CLI1", "C", nullptr, false},
                                           CasoRecibo{"DeFornecedor", "CLI1", "F", "N", false},
                                           CasoRecibo{"DeOutroCliente", "CLI2", "C", "N", false}),
                         [](const ::testing::TestParamInfo<CasoRecibo> &i) { return std::string(i.param.nome); });

TEST_F(AtribuicaoAntiguidade, FornecedorComRecibosPendentesRecusado)
{
    Insere(true, {"S1", "D+", "2014-01-01", "10"});
    Insere(true, {"C1", "C+", "2014-01-01", "10"});
    ServidorTeste::Insere(destino, QStringLiteral("LinRec"), {QStringLiteral("Terceiro"), QStringLiteral("CliFor"), QStringLiteral("Processado")},
                          {QStringLiteral("CLI1"), QStringLiteral("F"), QStringLiteral("N")});
    Corre(true, QStringLiteral("CLI1"));
    EXPECT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Existem recibos pendentes para este Fornecedor.")});
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
}

struct CasoCodigo {
    const char *nome;
    const char *guardado;
    const char *escrito;
    bool atribui;
};

void PrintTo(const CasoCodigo &c, std::ostream *os)
{
    *os << c.nome;
}

class CodigoEscrito : public AtribuicaoAntiguidade, public ::testing::WithParamInterface<CasoCodigo> {};

TEST_P(CodigoEscrito, UsadoTalComoEscrito)
{
    const CasoCodigo &c = GetParam();
    const QString guardado = QString::fromUtf8(c.guardado);
    Insere(false, {"S1", "C+", "2014-01-01", "10"}, guardado);
    Insere(false, {"C1", "D+", "2014-01-01", "10"}, guardado);
    ServidorTeste::Insere(destino, QStringLiteral("LinRec"), {QStringLiteral("Terceiro"), QStringLiteral("CliFor"), QStringLiteral("Processado")},
                          {QStringLiteral("x' or '1'='1"), QStringLiteral("C"), QStringLiteral("N")});

    Corre(false, QString::fromUtf8(c.escrito));

    if (c.atribui) {
        EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("S1>C1 10")});
        EXPECT_EQ(Valor(destino, QStringLiteral("select Terceiro from Atribui")).toString(), guardado);
    } else {
        EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
        EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QString());
    }
    EsperaConcluido();
}

INSTANTIATE_TEST_SUITE_P(Casos, CodigoEscrito,
                         ::testing::Values(CasoCodigo{"ComApostrofo", "D'Ana", "D'Ana", true},
                                           CasoCodigo{"SemOsZerosDaEsquerda", "0000000007", "7", false},
                                           CasoCodigo{"ComBrancoAEsquerda", "CLI1", " CLI1", false},
                                           CasoCodigo{"OutroTerceiro", "CLI1", "CLI2", false}),
                         [](const ::testing::TestParamInfo<CasoCodigo> &i) { return std::string(i.param.nome); });

TEST_F(AtribuicaoAntiguidade, CodigoEmBrancoNaoFazNada)
{
    Insere(false, {"S1", "C+", "2014-01-01", "10"}, QStringLiteral("  "));
    Insere(false, {"C1", "D+", "2014-01-01", "10"}, QStringLiteral("  "));
    janela.relatorioAtribuicao[0] = QStringLiteral("antigo\r\n");
    janela.servidor = QStringLiteral("sqlite:/caminho/que/nao/existe");
    for (const QString &codigo : {QString(), QStringLiteral("   ")})
        Corre(false, codigo);
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QStringLiteral("antigo\r\n"));
    // Each click says what to type, and nothing more.
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Não indicou o cliente")));
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
}

TEST_F(AtribuicaoAntiguidade, SemServidorSoLimpaORelatorio)
{
    Insere(false, {"S1", "C+", "2014-01-01", "10"});
    Insere(false, {"C1", "D+", "2014-01-01", "10"});
    janela.relatorioAtribuicao[0] = QStringLiteral("antigo\r\n");
    janela.servidor = QStringLiteral("  ");
    Corre(false, QStringLiteral("CLI1"));
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QString());
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
}

TEST_F(AtribuicaoAntiguidade, ErroAMeioDeUmaAtribuicaoNaoADeixaAMeio)
{
    Insere(false, {"S1", "C+", "2014-01-01", "100"});
    Insere(false, {"C1", "D+", "2014-01-01", "30"});
    Insere(false, {"C2", "D+", "2014-02-01", "50"});
    // The second allocation fails at its last write, the charge document's balance.
    destino.Executa(QStringLiteral("create trigger Falha before update of SaldoDoc on MovCliente "
                                   "when old.Numero='C2' begin select raise(abort, 'disco cheio'); end"));

    Corre(false, QStringLiteral("CLI1"));

    EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("S1>C1 30")});
    EXPECT_EQ(Saldo(false, QStringLiteral("S1")), QStringLiteral("70"));
    EXPECT_EQ(Saldo(false, QStringLiteral("C1")), QStringLiteral("0"));
    EXPECT_EQ(Saldo(false, QStringLiteral("C2")), QStringLiteral("50"));
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("disco cheio"))) << janela.mensagens[0].texto.toStdString();
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes).count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(janela.cursorEspera, 0);

    // Once the fault is gone, a new run finishes the job.
    destino.Executa(QStringLiteral("drop trigger Falha"));
    janela.mensagens.clear();
    Corre(false, QStringLiteral("CLI1"));
    EXPECT_EQ(Atribuicoes(), (QStringList{QStringLiteral("S1>C1 30"), QStringLiteral("S1>C2 50")}));
    EXPECT_EQ(Saldo(false, QStringLiteral("S1")), QStringLiteral("20"));
    EsperaConcluido();
}

TEST_F(AtribuicaoAntiguidade, SegundaCorridaNaoAcrescentaNada)
{
    Insere(false, {"S1", "C+", "2014-01-01", "100"});
    Insere(false, {"C1", "D+", "2014-01-01", "30"});
    Corre(false, QStringLiteral("CLI1"));
    janela.mensagens.clear();
    Corre(false, QStringLiteral("CLI1"));
    EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("S1>C1 30")});
    EXPECT_EQ(janela.RelatorioAtribuicao(Terceiros::Clientes), QString());
    EsperaConcluido();
}

TEST_F(AtribuicaoAntiguidade, CedeAJanelaDepoisDeCadaLinha)
{
    Insere(false, {"S1", "C+", "2014-01-01", "100"});
    Insere(false, {"C1", "D+", "2014-01-01", "30"});
    Insere(false, {"C2", "D+", "2014-01-02", "30"});
    QStringList vistos;
    janela.aoProcessarEventos = [&] { vistos << janela.RelatorioAtribuicao(Terceiros::Clientes); };
    Corre(false, QStringLiteral("CLI1"));
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(vistos[1].count(QStringLiteral("\r\n")), 2);
}

} // namespace
