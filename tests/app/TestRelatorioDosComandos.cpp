// The commands of "Passo 4", "Passo 5", "Passo 6" and the allocation tabs
// write the report when something ends them early, as the runs of "Passo 2"
// and "Passo 3" do: the box's words on top of the report's box and at the end
// of the report's file, under a heading that names the command; a target
// that does not open is said so there too. A command that ends as it should
// leaves the file as it was.
#include "allocations/ComandosAtribuicoes.h"
#include "app/Comandos.h"
#include "common/FicheiroRelatorio.h"
#include "common/Relatorio.h"
#include "db/Esquema.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ServidorTeste.h"

#include <QFile>

#include <functional>

namespace {

using Icone = JanelaConversor::Icone;
using Terceiros = JanelaConversor::Terceiros;

const QString Terminada = QStringLiteral("Execução Terminada com Erro-> ");

class RelatorioDosComandos : public ServidorTeste {
protected:
    // A target of its own, made as the fixture's, the fields naming it.
    void NovoDestino(const QString &nome)
    {
        Ligacao master;
        master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(nome);
        Ligacao l;
        l.Abre(Servidor(), nome, QStringLiteral("sa"), QString(), 30, 15);
        CriaTabelasEsquema(l);
        l.Executa(QStringLiteral("insert into ParamGeral (ZerarClientes, ZerarFornece, ZerarProduto, CasaDec, CasaDecPreco, "
                                 "AnoCalculo, FormulaPrecoMedioCusto) values (0,0,0,2,2,'2014',1)"));
        l.Fecha();
        janela.baseDados = nome;
    }

    QStringList LinhasFicheiro(const QString &base) const
    {
        QFile f(CaminhoFicheiroRelatorio(Servidor(), base));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The box the command ended with is the report's last line, on top of
    // its box and at the end of its file, right under the command's heading.
    void VerificaRelatorio(const QString &base, const QString &comando)
    {
        ASSERT_FALSE(janela.mensagens.empty());
        const QString linha = janela.LinhasRelatorio().value(0);
        EXPECT_TRUE(linha.startsWith(Terminada)) << linha.toStdString();
        const QStringList ficheiro = LinhasFicheiro(base);
        ASSERT_GE(ficheiro.size(), 2) << ficheiro.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ficheiro.last().toStdString(), linha.toStdString());
        EXPECT_TRUE(ficheiro.at(ficheiro.size() - 2).endsWith(QStringLiteral(" - ") + comando + QStringLiteral(" ====")))
            << ficheiro.at(ficheiro.size() - 2).toStdString();
    }
};

struct Comando {
    const char *nome; // as the heading names it
    std::function<void(JanelaFalsa &)> executa;
};

// The commands that open the target as they start.
const Comando Comandos[] = {
    {"Passo 5, 1ª Execução", [](JanelaFalsa &) { PreencheCamposVazios(); }},
    {"Passo 5, 2ª Execução", [](JanelaFalsa &) { RecalculaPMCProdutos(); }},
    {"Passo 5: 3ª Execução, Recalcular Preços de Custo nos Movimentos de Produtos",
     [](JanelaFalsa &) { RecalculaPrecosCusto(); }},
    {"Passo 5, 4ª Execução", [](JanelaFalsa &) { ReordenaGuiasRemessa(); }},
    {"Passo 5, Retirar Dígitos", [](JanelaFalsa &) { RetiraDigitosCodigoProduto(); }},
    {"Passo 6, Verificar (Clientes)", [](JanelaFalsa &) { VerificaAtribuicoesClientes(); }},
    {"Passo 6, Verificar (Fornecedores)", [](JanelaFalsa &) { VerificaAtribuicoesFornecedores(); }},
    {"Atribuições Indirectas (Clientes)",
     [](JanelaFalsa &j) {
         j.codigoAtribuicao[0] = QStringLiteral("C1");
         AtribuiPorAntiguidadeClientes();
     }},
    {"Atribuições Indirectas (Fornecedores)",
     [](JanelaFalsa &j) {
         j.codigoAtribuicao[1] = QStringLiteral("F1");
         AtribuiPorAntiguidadeFornecedores();
     }},
    {"Passo 4", [](JanelaFalsa &) { CarregaTiposMovimento(); }},
};

// A target that does not exist: the command's one box names it, as the
// staging copy's does, and its words end the report of that database, in
// its box and in its file, under the command's heading.
TEST_F(RelatorioDosComandos, DestinoInexistenteNoRelatorio)
{
    const QString falha = QStringLiteral("Falnha na Ligação à Base de Dados (") + Servidor()
                          + QStringLiteral("): a base de dados \"Orvan02\" não existe neste servidor.");
    janela.baseDados = QStringLiteral("Orvan02");
    for (const Comando &c : Comandos) {
        SCOPED_TRACE(c.nome);
        janela.mensagens.clear();
        c.executa(janela);
        ASSERT_FALSE(janela.mensagens.empty());
        const JanelaFalsa::MensagemVista &fim = janela.mensagens.back();
        EXPECT_TRUE(fim.texto.startsWith(falha)) << fim.texto.toStdString();
        EXPECT_EQ(fim.icone, Icone::Erro);
        EXPECT_EQ(janela.LinhasRelatorio().value(0), Terminada + NumaLinha(fim.texto));
        VerificaRelatorio(QStringLiteral("Orvan02"), QString::fromUtf8(c.nome));
    }
}

// An error that ends a command (here, a table of the target it reads gone):
// its line names the command, with the error's number and text, on top of
// the report's box and at the end of the file. The same commands run on a
// whole target write nothing to the file.
TEST_F(RelatorioDosComandos, ErroQueTerminaOComandoNoRelatorio)
{
    struct Caso {
        const char *comando; // as the line names it
        const char *tabela;  // dropped from its target
        int indice;          // in Comandos
    };
    const Caso casos[] = {
        {"Passo 5, 1ª Execução", "Fornece", 0},
        {"Passo 5, 2ª Execução", "Produtos", 1},
        {"Passo 5, 3ª Execução", "MovProduto", 2},
        {"Passo 5, 4ª Execução", "MovProduto", 3},
        {"Passo 6, Verificar (Clientes)", "TabTipoMov", 5},
        {"Atribuições Indirectas (Fornecedores)", "LinRec", 8},
        {"Passo 4", "MovProduto", 9},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        const QString base = QStringLiteral("Erro%1").arg(&c - casos);
        NovoDestino(base);
        const Comando &comando = Comandos[c.indice];
        janela.mensagens.clear();
        comando.executa(janela);
        // "3ª Execução" writes the report as it goes: its heading as it starts.
        EXPECT_EQ(LinhasFicheiro(base).size(), c.indice == 2 ? 1 : 0) << "a command that ends as it should";

        {
            Ligacao l;
            l.Abre(Servidor(), base, QStringLiteral("sa"), QString(), 30, 15);
            l.Executa(QStringLiteral("drop table ") + QString::fromLatin1(c.tabela));
            l.Fecha();
        }
        janela.mensagens.clear();
        comando.executa(janela);
        ASSERT_FALSE(janela.mensagens.empty());
        EXPECT_NE(janela.mensagens.back().texto.indexOf(QString::fromLatin1(c.tabela), 0, Qt::CaseInsensitive), -1)
            << janela.mensagens.back().texto.toStdString();
        const QString linha = janela.LinhasRelatorio().value(0);
        EXPECT_TRUE(linha.startsWith(Terminada + QString::fromUtf8(c.comando) + QStringLiteral(" -> Erro ")))
            << linha.toStdString();
        VerificaRelatorio(base, QString::fromUtf8(comando.nome));
    }
}

// What a command's own rules refuse (a party with receipts to process, a
// setting no formula answers to, a module a type cannot take) ends it in its
// box, whose words are on top of the report's box and at the end of the file.
TEST_F(RelatorioDosComandos, RecusasDasRegrasDoComandoNoRelatorio)
{
    struct Caso {
        const char *comando;
        std::function<void()> prepara, executa;
        QString texto; // the box, as the command's rules word it
    };
    const Caso casos[] = {
        {"Atribuições Indirectas (Clientes)",
         [this] {
             Insere(destino, QStringLiteral("LinRec"),
                    {QStringLiteral("Terceiro"), QStringLiteral("CliFor"), QStringLiteral("Processado")},
                    {QStringLiteral("C1"), QStringLiteral("C"), QStringLiteral("N")});
             janela.codigoAtribuicao[0] = QStringLiteral("C1");
         },
         [] { AtribuiPorAntiguidadeClientes(); }, QStringLiteral("Existem recibos pendentes para este cliente.")},
        {"Passo 5, 2ª Execução",
         [this] {
             destino.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto = 7"));
             destino.ConfirmaGrupo();
         },
         [] { RecalculaPMCProdutos(); },
         QStringLiteral("A fórmula do preço médio de custo dos Parâmetros Gerais (FormulaPrecoMedioCusto) é \"7\".\n"
                        "Só são aceites os valores 0, 1, 2 e 3: nenhum preço foi alterado.")},
        {"Passo 4, Actualizar Tipo Movimento",
         [this] {
             janela.tiposMov = {{QStringLiteral("X01"), QStringLiteral("Stock"), QStringLiteral("ST"), QStringLiteral("0"),
                                 QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("E+"), QStringLiteral("NA"),
                                 QStringLiteral("NA"), QStringLiteral("0"), QStringLiteral("1")}};
             janela.linhaTiposMov = 0;
             janela.chaves[JanelaConversor::Seleccionador::Modulo] = QStringLiteral("CL");
         },
         [] { ActualizaTipoMovimento(); }, QStringLiteral("Não pode Alterar o Módulo ST para outro Módulo")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        c.prepara();
        janela.mensagens.clear();
        c.executa();
        ASSERT_EQ(janela.TextosMensagens(), QStringList{c.texto});
        EXPECT_EQ(janela.LinhasRelatorio().value(0), Terminada + NumaLinha(c.texto));
        VerificaRelatorio(NomeDestino(), QString::fromUtf8(c.comando));
    }
}

} // namespace
