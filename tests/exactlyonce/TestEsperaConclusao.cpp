// A row that started and has not converted to its end since: every other row
// waits for it, converting and deleting nothing, whatever it reads, and so do
// the commands after the conversion; then they run.
#include "allocations/ComandosAtribuicoes.h"
#include "db/Ligacao.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ConversaoEmpresa.h"
#include "support/Fotografia.h"
#include "support/ServidorTeste.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

class EsperaConclusao : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDCL03", "ZDPR03", "ZDFR03", "ZDOC03", "ZDBC03", "ZDBC04", "ZDCX03", "ZDCL04", "ZDFR04",
                              "ZDPR10"}) {
            CriaTabelaStaging(QString::fromLatin1(t) + QStringLiteral("\n  NumRegisto identity\n  Convertido varchar(1)\n"));
            for (int i = 0; i < 3; ++i)
                Insere(staging, QString::fromLatin1(t), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
        }
        // The history's rows as the list shows them: a row knows which come before it.
        for (const ConversaoEmpresa::LinhaLista &l : ConversaoEmpresa::Historico)
            janela.tabelas.push_back({QString::fromUtf16(l.texto), QString::fromUtf16(l.destino), false});
    }

    // A target row that the section converted, recorded under its key.
    void Converte(const QString &seccao)
    {
        SeccaoConversao s(destino, staging, seccao);
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(QStringLiteral("ZDPR03"), 1);
        RegistaDestino(QStringLiteral("MovProduto"),
                       destino.InsereDevolveIdentidade(QStringLiteral("insert into MovProduto (Descricao) values (?)"), {seccao})
                           .toLongLong());
        unidade.Confirma();
    }
};

// Row 16 run with the delete option and stopped: it asked rows 22 and 25 to
// convert again. Each row then run with the delete option, in this order.
TEST_F(EsperaConclusao, TodasAsOutrasEsperam)
{
    const struct {
        const char *seccao;
        QStringList tabelas; // the staging tables it reads
        bool espera;
    } passos[] = {
        {"MOVCLIENTE", {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")}, true}, // before it in the list
        {"MOVFORNECE_OC", {QStringLiteral("ZdOc03")}, true},                       // reads nothing of it
        {"MOVBANCO", {QStringLiteral("ZdBc03"), QStringLiteral("ZdBc04")}, true},
        {"MOVCAIXA", {QStringLiteral("ZdCx03")}, true},
        {"MOVPRODUTO", {QStringLiteral("ZdPr03")}, true},
        {"MOVCLIENTE_ATRIBUI", {QStringLiteral("ZdCl04")}, true},
        {"MOVFORNECE_ATRIBUI", {QStringLiteral("ZdFr04")}, true},                 // asked by it
        {"MOVPRODUTO_GUIAS", {QStringLiteral("ZdPr10"), QStringLiteral("ZdPr03")}, true},
        {"MOVPRODUTO_INCONSISTENCIA", {QStringLiteral("ZdPr03")}, true},
        {"ZDFR02", {}, true},
        {"MOVFORNECE", {QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")}, false}, // itself, to its end
        {"MOVFORNECE_ATRIBUI", {QStringLiteral("ZdFr04")}, false},                   // then what it asked
        {"MOVPRODUTO_INCONSISTENCIA", {QStringLiteral("ZdPr03")}, false},
        {"MOVPRODUTO", {QStringLiteral("ZdPr03")}, false},
        {"MOVCLIENTE", {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")}, false},
        {"ZDFR02", {}, false},
    };
    QStringList convertidas;
    for (const auto &p : passos)
        if (!convertidas.contains(QString::fromLatin1(p.seccao)))
            convertidas << QString::fromLatin1(p.seccao);
    for (const QString &seccao : std::as_const(convertidas))
        Converte(seccao);
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVFORNECE"));
        ASSERT_TRUE(IniciaSeccao(true, {QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")}));
        const QString copia = IdentidadeCopia(staging, destino);
        PedeLinhaPorConverter(destino, QStringLiteral("MOVFORNECE_ATRIBUI"), QStringLiteral("MOVFORNECE"),
                              MotivoLinhaPorConverter::Atribuicoes, {{QStringLiteral("ZDFR04"), 2, copia}});
        PedeLinhaPorConverter(destino, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"), QStringLiteral("MOVFORNECE"),
                              MotivoLinhaPorConverter::LinhasRetomadas, {{QStringLiteral("ZDPR03"), 2, copia}});
        destino.ConfirmaGrupo();
    }

    for (const auto &p : passos) {
        const QString seccao = QString::fromLatin1(p.seccao);
        SCOPED_TRACE(p.seccao);
        janela.mensagens.clear();
        SeccaoConversao s(destino, staging, seccao);
        EXPECT_EQ(IniciaSeccao(true, p.tabelas), !p.espera);
        destino.ConfirmaGrupo();
        // Its own row stays while it waits; the delete took it otherwise.
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Descricao='%1'").arg(seccao)), p.espera ? 1 : 0);
        if (p.espera) {
            ASSERT_EQ(janela.mensagens.size(), 1u);
            EXPECT_TRUE(janela.mensagens[0].texto.endsWith(
                QStringLiteral("Converta primeiro, até ao fim, essa linha:\n  Movimentos de Fornecedores/Produtos\n"
                               "Depois esta linha.")))
                << janela.mensagens[0].texto.toStdString();
            continue;
        }
        EXPECT_TRUE(janela.mensagens.empty());
        // What the asked rows had to convert, converted.
        if (seccao == QLatin1String("MOVFORNECE_ATRIBUI") || seccao == QLatin1String("MOVPRODUTO_INCONSISTENCIA")) {
            UnidadeConversao unidade(destino, &staging);
            OrigemConversao origem(seccao == QLatin1String("MOVFORNECE_ATRIBUI") ? QStringLiteral("ZDFR04")
                                                                                : QStringLiteral("ZDPR03"),
                                   2);
            MarcaConvertido(staging, seccao == QLatin1String("MOVFORNECE_ATRIBUI") ? QStringLiteral("ZDFR04")
                                                                                    : QStringLiteral("ZDPR03"),
                            2);
            unidade.Confirma();
        }
        SeccaoConcluida();
    }
    EXPECT_TRUE(LeLinhasPorConverter(destino).empty());
}

// Rows 20 and 25 refused in one run while they wait for row 16, whose delete
// ran and stopped: the run's closing message lists them under their motive,
// names row 16 once, and says they come after it.
TEST_F(EsperaConclusao, DuasLinhasEsperamPelaMesma)
{
    for (const char *seccao : {"MOVFORNECE", "MOVPRODUTO", "MOVPRODUTO_INCONSISTENCIA"})
        Converte(QString::fromLatin1(seccao));
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVFORNECE"));
        ASSERT_TRUE(IniciaSeccao(true, {QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")}));
        destino.ConfirmaGrupo();
    }

    MemoriaExecucao execucao;
    for (const char *seccao : {"MOVPRODUTO", "MOVPRODUTO_INCONSISTENCIA"}) {
        SeccaoConversao s(destino, staging, QString::fromLatin1(seccao));
        EXPECT_FALSE(IniciaSeccao(true, {QStringLiteral("ZdPr03")})) << seccao;
    }
    const QString fim = TextoFimExecucao(LeLinhasPorConverter(destino));
    const QStringList recusas = fim.split(QStringLiteral("\n\n")).filter(QStringLiteral("Linhas não convertidas:"));
    ASSERT_EQ(recusas.size(), 1) << fim.toStdString();
    const QString &parte = recusas.front();
    for (const char *seccao : {"MOVPRODUTO", "MOVPRODUTO_INCONSISTENCIA"})
        EXPECT_TRUE(parte.contains(QStringLiteral("\n  ") + NomeLinhaTabelas(QString::fromLatin1(seccao)) + QLatin1Char('\n')))
            << seccao << " | " << parte.toStdString();
    EXPECT_TRUE(parte.endsWith(QStringLiteral("\n  ") + NomeLinhaTabelas(QStringLiteral("MOVFORNECE"))
                               + QStringLiteral("\nDepois as restantes.")))
        << parte.toStdString();
}

// Row 16 started, with the delete option or without, and stopped before its
// end: row 19 waits for it, converting nothing, and names it; once row 16 has
// run to its end, row 19 runs.
TEST_F(EsperaConclusao, IniciadaComOuSemEliminar)
{
    const QStringList fornecedores{QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")};
    const QStringList caixa{QStringLiteral("ZdCx03")};
    for (const bool eliminar : {false, true}) {
        SCOPED_TRACE(eliminar ? "with the delete option" : "without the delete option");
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVFORNECE"));
            ASSERT_TRUE(IniciaSeccao(eliminar, fornecedores));
            destino.ConfirmaGrupo();
        }
        janela.mensagens.clear();
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVCAIXA"));
            EXPECT_FALSE(IniciaSeccao(false, caixa));
        }
        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_TRUE(janela.mensagens[0].texto.endsWith(QStringLiteral("essa linha:\n  Movimentos de Fornecedores/Produtos\n"
                                                                      "Depois esta linha.")))
            << janela.mensagens[0].texto.toStdString();
        for (const auto &[seccao, tabelas] : {std::pair{"MOVFORNECE", fornecedores}, std::pair{"MOVCAIXA", caixa}}) {
            SeccaoConversao s(destino, staging, QString::fromLatin1(seccao));
            EXPECT_TRUE(IniciaSeccao(false, tabelas)) << seccao;
            SeccaoConcluida();
            destino.ConfirmaGrupo();
        }
        EXPECT_TRUE(LinhasPorConcluir(destino).isEmpty());
    }
}

// Row 20 refused in a run while row 16 stood unfinished; row 16 then ran to
// its end, and row 20 after it, in the same run: the run's closing message
// names nothing not converted.
TEST_F(EsperaConclusao, RecusadaEDepoisConvertida)
{
    PreparaLinhasPorConverter(destino);
    RegistaInicioLinha(destino, QStringLiteral("MOVFORNECE"));
    destino.ConfirmaGrupo();
    MemoriaExecucao execucao;
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVPRODUTO"));
        EXPECT_FALSE(IniciaSeccao(false, {QStringLiteral("ZdPr03")}));
    }
    ASSERT_TRUE(TextoFimExecucao(LeLinhasPorConverter(destino)).contains(QStringLiteral("Linha não convertida")));
    const std::pair<const char *, QStringList> depois[] = {
        {"MOVFORNECE", {QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")}},
        {"MOVPRODUTO", {QStringLiteral("ZdPr03")}},
    };
    for (const auto &[seccao, tabelas] : depois) {
        SeccaoConversao s(destino, staging, QString::fromLatin1(seccao));
        ASSERT_TRUE(IniciaSeccao(false, tabelas)) << seccao;
        SeccaoConcluida();
        destino.ConfirmaGrupo();
    }
    const QString fim = TextoFimExecucao(LeLinhasPorConverter(destino));
    EXPECT_FALSE(fim.contains(QStringLiteral("não convertida"))) << fim.toStdString();
    EXPECT_FALSE(fim.contains(NomeLinhaTabelas(QStringLiteral("MOVPRODUTO")))) << fim.toStdString();
}

// Rows 15, 16 and 20 converted; then rows interrupted, each once its delete
// committed, after a new copy of the files or beside records an earlier
// version wrote without naming their copy.
struct CasoPorConcluir {
    const char *nome;
    bool novaCopia;               // the files copied again before the interruptions
    QStringList semCopia;         // rows whose records name no copy
    QStringList interrompidas;    // in the order they were interrupted
    QStringList comecam;          // the rows that may start now
    QStringList primeiro;         // what the others are told to run first, in order
    bool eliminar;                // with the delete option
};

std::ostream &operator<<(std::ostream &os, const CasoPorConcluir &c) { return os << c.nome; }

class PrimeiraPorConcluir : public EsperaConclusao, public ::testing::WithParamInterface<CasoPorConcluir> {};

// Of the unfinished rows the first in list order may start, and so may the
// rows above it that hold records of another copy; no other row: each is
// refused and told to run those, in list order, with the delete option when
// one of them holds such records. Whatever order the rows were interrupted in.
TEST_P(PrimeiraPorConcluir, SoAPrimeiraEAsDeOutraCopiaAcima)
{
    const CasoPorConcluir &c = GetParam();
    for (const char *seccao : {"MOVCLIENTE", "MOVFORNECE", "MOVPRODUTO"})
        Converte(QString::fromLatin1(seccao));
    for (const QString &seccao : c.semCopia)
        destino.Executa(QStringLiteral("update RegistosConvertidos set Copia = null where Seccao = ?"), {seccao});
    destino.ConfirmaGrupo();
    if (c.novaCopia) {
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
    }
    for (const QString &seccao : c.interrompidas) {
        EliminaConvertidos(destino, staging, seccao);
        destino.ConfirmaGrupo();
    }

    for (const char *seccao : {"MOVCLIENTE", "MOVFORNECE", "MOVCAIXA", "MOVPRODUTO"}) {
        const QString k = QString::fromLatin1(seccao);
        SCOPED_TRACE(seccao);
        janela.mensagens.clear();
        const bool comeca = LinhaPodeComecar(destino, staging, k);
        EXPECT_EQ(comeca, c.comecam.contains(k));
        if (comeca)
            continue;
        ASSERT_EQ(janela.mensagens.size(), 1u);
        const QString &texto = janela.mensagens[0].texto;
        EXPECT_TRUE(texto.endsWith(ListaLinhasTabelas(c.primeiro) + QStringLiteral("\nDepois esta linha.")))
            << texto.toStdString();
        EXPECT_EQ(texto.contains(OpcaoEliminar()), c.eliminar) << texto.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PrimeiraPorConcluir,
    ::testing::Values(
        // Row 15 holds what it took of the earlier copy: it runs again first,
        // with the delete option; row 20, below row 16, after it.
        CasoPorConcluir{"depois de uma nova copia",
                        true,
                        {},
                        {QStringLiteral("MOVFORNECE")},
                        {QStringLiteral("MOVCLIENTE"), QStringLiteral("MOVFORNECE")},
                        {QStringLiteral("MOVCLIENTE"), QStringLiteral("MOVFORNECE")},
                        true},
        // Row 15, run as that message says, interrupted in turn: it is the
        // first unfinished row, though row 16 was interrupted first.
        CasoPorConcluir{"a de cima interrompida depois",
                        true,
                        {},
                        {QStringLiteral("MOVFORNECE"), QStringLiteral("MOVCLIENTE")},
                        {QStringLiteral("MOVCLIENTE")},
                        {QStringLiteral("MOVCLIENTE"), QStringLiteral("MOVFORNECE")},
                        false},
        // Records that name no copy are of another copy too.
        CasoPorConcluir{"registos sem copia acima",
                        false,
                        {QStringLiteral("MOVCLIENTE")},
                        {QStringLiteral("MOVFORNECE")},
                        {QStringLiteral("MOVCLIENTE"), QStringLiteral("MOVFORNECE")},
                        {QStringLiteral("MOVCLIENTE"), QStringLiteral("MOVFORNECE")},
                        true}),
    [](const auto &i) { return std::to_string(i.index); });

// Row 16 started and not finished: "Passo 5", "Passo 6" and the allocation
// tabs each refuse in one box naming it, its words in the report's box and
// file, and change nothing; once it has finished they run.
TEST_F(EsperaConclusao, ComandosDepoisDaConversaoEsperam)
{
    using Terceiros = JanelaConversor::Terceiros;
    const auto comLinha = [this](Terceiros lado) {
        JanelaFalsa::ListaAtribuicoes &l = janela.Atribuicoes(lado);
        l.linhas = {{QStringLiteral("1"), QStringLiteral("C1"), QStringLiteral("Cliente"), QStringLiteral("2014-01-01"),
                     QStringLiteral("FAC"), QStringLiteral("Factura"), QStringLiteral("00000001"), QStringLiteral("80"),
                     QStringLiteral("0"), QStringLiteral("0")}};
        l.seleccionada = 0;
    };
    const struct {
        const char *comando;
        std::function<void()> executa;
    } comandos[] = {
        {"Passo 5, 1ª Execução", PreencheCamposVazios},
        {"Passo 5, 2ª Execução", RecalculaPMCProdutos},
        {"Passo 5, 3ª Execução", RecalculaPrecosCusto},
        {"Passo 5, 4ª Execução", ReordenaGuiasRemessa},
        {"Passo 5, Recodificar 26/27/28/29", RecodificaProdutos26a29},
        {"Passo 5, Retirar Dígitos", RetiraDigitosCodigoProduto},
        {"Passo 5, Acertar Datas de Fim das Obras", AcertaDataFimObras},
        {"Passo 6, Verificar (Clientes)", VerificaAtribuicoesClientes},
        {"Passo 6, Verificar (Fornecedores)", VerificaAtribuicoesFornecedores},
        {"Passo 6, Z Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0",
         [&] {
             comLinha(Terceiros::Clientes);
             ActualizaSaldoDocClientes();
         }},
        {"Passo 6, X Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0",
         [&] {
             comLinha(Terceiros::Fornecedores);
             ActualizaSaldoDocFornecedores();
         }},
        {"Passo 6, Acertar",
         [&] {
             comLinha(Terceiros::Clientes);
             AnulaAtribuicoesDocCliente();
         }},
        {"Atribuições Indirectas (Clientes)",
         [this] {
             janela.codigoAtribuicao[0] = QStringLiteral("C1");
             AtribuiPorAntiguidadeClientes();
         }},
        {"Atribuições Indirectas (Fornecedores)",
         [this] {
             janela.codigoAtribuicao[1] = QStringLiteral("F1");
             AtribuiPorAntiguidadeFornecedores();
         }},
    };
    Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Grupo")},
           {QStringLiteral("C1"), QStringLiteral("")});
    Insere(destino, QStringLiteral("MovCliente"),
           {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Ano"), QStringLiteral("Numero"),
            QStringLiteral("Data"), QStringLiteral("Afecta"), QStringLiteral("TotalDoc"), QStringLiteral("SaldoDoc")},
           {QStringLiteral("C1"), QStringLiteral("FAC"), QStringLiteral("2014"), QStringLiteral("00000001"),
            QStringLiteral("2014-01-01"), QStringLiteral("D+"), 80, 0});
    PreparaLinhasPorConverter(destino);
    RegistaInicioLinha(destino, QStringLiteral("MOVFORNECE"));
    destino.ConfirmaGrupo();
    const Fotografia antes = Fotografa(destino, {true, false});
    const QString espera = QStringLiteral(".\nA conversão desta linha foi interrompida antes do fim; converta-a de novo, até "
                                          "ao fim, antes deste comando:\n  Movimentos de Fornecedores/Produtos");
    for (const auto &c : comandos) {
        SCOPED_TRACE(c.comando);
        janela.mensagens.clear();
        c.executa();
        const QStringList recusas =
            janela.TextosMensagens().filter(QStringLiteral("Não executado: ") + QString::fromUtf8(c.comando) + espera);
        EXPECT_EQ(recusas.size(), 1) << janela.TextosMensagens().join(QLatin1String("\n---\n")).toStdString();
        EXPECT_EQ(janela.mensagens.back().texto, recusas.value(0));
        // The report's box says it too, on top, in the box's words.
        EXPECT_TRUE(janela.LinhasRelatorio().value(0).startsWith(QStringLiteral("Execução Terminada com Erro-> Não executado: ")
                                                                   + QString::fromUtf8(c.comando)))
            << janela.LinhasRelatorio().value(0).toStdString();
        // And at the end of the report's file.
        const QStringList ficheiro = LinhasFicheiroRelatorio();
        EXPECT_EQ(ficheiro.value(ficheiro.size() - 1).toStdString(), janela.LinhasRelatorio().value(0).toStdString());
        const Fotografia depois = Fotografa(destino, {true, false});
        EXPECT_TRUE(depois == antes) << c.comando;
    }

    // Finished, the commands run.
    RegistaFimLinha(destino, QStringLiteral("MOVFORNECE"));
    destino.ConfirmaGrupo();
    janela.mensagens.clear();
    PreencheCamposVazios();
    EXPECT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Verificação terminada.")});
    EXPECT_EQ(Valor(destino, QStringLiteral("select Grupo from Clientes where Codigo='C1'")).toString(), QStringLiteral("000"));
}

} // namespace
