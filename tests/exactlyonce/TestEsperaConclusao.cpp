// A row whose delete ran and that has not converted to its end since: the
// rows that need what it took wait for it, converting and deleting nothing;
// the others run.
#include "db/Ligacao.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "support/ConversaoEmpresa.h"
#include "support/ServidorTeste.h"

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
TEST_F(EsperaConclusao, QuemLeOQueElaTomouEspera)
{
    const struct {
        const char *seccao;
        QStringList tabelas; // the staging tables it reads
        bool espera;
    } passos[] = {
        {"MOVCLIENTE", {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")}, false}, // before it in the list
        {"MOVFORNECE_OC", {QStringLiteral("ZdOc03")}, false},
        {"MOVBANCO", {QStringLiteral("ZdBc03"), QStringLiteral("ZdBc04")}, false},
        {"MOVCAIXA", {QStringLiteral("ZdCx03")}, false},
        {"MOVPRODUTO", {QStringLiteral("ZdPr03")}, true},                             // reads its lines after it
        {"MOVCLIENTE_ATRIBUI", {QStringLiteral("ZdCl04")}, false},                   // asked by another row, if at all
        {"MOVFORNECE_ATRIBUI", {QStringLiteral("ZdFr04")}, true},                    // asked by it
        {"MOVPRODUTO_GUIAS", {QStringLiteral("ZdPr10"), QStringLiteral("ZdPr03")}, true},
        {"MOVPRODUTO_INCONSISTENCIA", {QStringLiteral("ZdPr03")}, true},             // asked by it, and reads its lines
        {"ZDFR02", {}, false},
        {"MOVFORNECE", {QStringLiteral("ZdFr03"), QStringLiteral("ZdPr03")}, false}, // itself, to its end
        {"MOVFORNECE_ATRIBUI", {QStringLiteral("ZdFr04")}, false},                   // then what it asked
        {"MOVPRODUTO_INCONSISTENCIA", {QStringLiteral("ZdPr03")}, false},
        {"MOVPRODUTO", {QStringLiteral("ZdPr03")}, false},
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

} // namespace
