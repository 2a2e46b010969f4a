#include "AtribuicoesGuiasTeste.h"

#include "db/ErroBD.h"
#include "support/ApoioLancamentos.h"

namespace {

using GuiasRemessa = AtribuicoesGuiasTeste;

TEST_F(GuiasRemessa, GuiaComLinhasCopiasEDocumento)
{
    Guia g;
    const int32_t guia = InsereGuia(g);
    const int32_t l1 = InsereLinhaGuia(g, "P1", "2");
    const int32_t l2 = InsereLinhaGuia(g, "P2", "3");

    Converte(U("MovProduto_Guias"));

    EXPECT_EQ(Convertido(U("ZDPR10"), guia), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l1), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l2), U("S"));
    const QString linhas = QStringLiteral("select Tipo || '/' || Numero || '/' || Data || '/' || Aplic || '/' || AfectaStk "
                                          "|| '/' || Terceiro || '/' || Codigo || '/' || cast(QtyBase as integer) from %1 order by NumRegisto");
    const QStringList esperadas{U("GR+/00000077/2016-03-15/FC/S+/0000000007/P1/2"),
                                U("GR+/00000077/2016-03-15/FC/S+/0000000007/P2/3")};
    EXPECT_EQ(Coluna(destino, linhas.arg(U("MovProduto"))), esperadas); // no companion rows
    EXPECT_EQ(Coluna(destino, linhas.arg(U("HistoricoGuias"))), esperadas);

    ASSERT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='GR+'")), 1);
    const QVariantMap doc = PrimeiraLinha(destino, QStringLiteral("select * from MovCliente where Tipo='GR+'"));
    ComparaColunas(doc,
                   {{"Codigo", "0000000007"}, {"Descricao", "Cliente 7"}, {"Numero", "00000077"}, {"Data", "2016-03-15"},
                    {"DataVenc", "2016-03-15"}, {"Ano", "2016"}, {"CondPag", "0"}, {"Modulo", "FC"}, {"Afecta", "NA"},
                    {"Observa", ""}, {"ObservaExt", "Guia 77"}, {"PagaComo", ""}, {"Valor1", "0"}, {"Valor2", "0"},
                    {"Valor3", "0"}, {"Valor4", "0"}, {"ValIva1", "0"}, {"Valor", "150"}, {"TotalDoc", "150"},
                    {"SaldoDoc", "150"}, {"NotaCertificacao", "Cópia do documento original"}},
                   "guia");
    EXPECT_EQ(Estados(), QStringList{U("\r\nGuias -> 15/03/2016 // 77    [ Guia 77 ]  ")});
    EXPECT_EQ(janela.maximo, 2);
    EXPECT_EQ(janela.relatorio, QString());
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='GR+'")).toString(),
              U("00000077"));
}

// A note's lines are those of its client, kinds and number nearest its date:
// goods delivered before the note was written go with it, and a number the
// client had the year before keeps its own lines.
TEST_F(GuiasRemessa, LinhasDaGuiaMaisProxima)
{
    Guia anterior;
    anterior.data = U("15/03/2015");
    InsereGuia(anterior);
    InsereLinhaGuia(anterior, "P1", "1");
    Guia g;
    InsereGuia(g);
    Guia entregue = g;
    entregue.data = U("12/03/2016");
    InsereLinhaGuia(entregue, "P2", "2");
    InsereLinhaGuia(g, "P1", "3");

    Converte(U("MovProduto_Guias"));

    EXPECT_EQ(Coluna(destino, U("select Data || '/' || Codigo || '/' || cast(QuantNormal as integer) from MovProduto "
                                "order by NumRegisto")),
              (QStringList{U("2015-03-15/P1/1"), U("2016-03-15/P2/2"), U("2016-03-15/P1/3")}));
    EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 0);
}

// A return note: its lines only, as stock exits; any other kind: the status
// line alone, the row left "N"; a note whose lines another pass took: its
// document all the same.
TEST_F(GuiasRemessa, DevolucaoOutraEspecieEGuiaSemLinhas)
{
    struct Caso {
        const char *nome, *num1, *num3;
        bool linhaJaConvertida;
        const char *linhas;     // MovProduto rows of the note: Tipo/Aplic/AfectaStk/CliFor
        int copias, documentos; // HistoricoGuias rows, MovCliente rows
        const char *convertido; // the note's row after the run
        QStringList lidas;      // Num1 of the rows read, in order
    };
    const Caso casos[] = {
        {"devolução", "80", "9009", false, "GR-/ST/S-/C", 1, 0, "S", {U("80")}},
        {"outra espécie", "81", "9001", false, "", 0, 0, "N", {U("81")}},
        // The other kind, left "N", is read again.
        {"guia de linhas já convertidas", "82", "9005", true, "", 0, 1, "S", {U("81"), U("82")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Guia g;
        g.num1 = U(c.num1);
        g.num3 = U(c.num3);
        const int32_t n = InsereGuia(g);
        const int32_t l = InsereLinhaGuia(g, "P1", "1");
        if (c.linhaJaConvertida) {
            staging.Executa(QStringLiteral("update ZDPR03 set CONVERTIDO='S' where NumRegisto=?"), {l});
            staging.ConfirmaGrupo();
        }
        janela.estados.clear();
        Converte(U("MovProduto_Guias"));
        const QString numero = QStringLiteral("%1").arg(U(c.num1), 8, QLatin1Char('0'));
        const QString onde = QStringLiteral("Numero='%1'").arg(numero);
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || '/' || Aplic || '/' || AfectaStk || '/' || CliFor "
                                                 "from MovProduto where ") + onde)
                      .join(QLatin1Char(',')),
                  U(c.linhas));
        EXPECT_EQ(Conta(destino, QStringLiteral("HistoricoGuias"), onde), c.copias);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), onde), c.documentos);
        EXPECT_EQ(Convertido(U("ZDPR10"), n), U(c.convertido));
        QStringList lidas;
        for (const QString &e : Estados())
            lidas << e.section(QStringLiteral(" // "), 1).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(lidas, c.lidas);
    }
}

TEST_F(GuiasRemessa, SegundaCorridaSemEliminarNaoRepete)
{
    Guia g;
    InsereGuia(g);
    InsereLinhaGuia(g, "P1", "2");
    Converte(U("MovProduto_Guias"));
    Converte(U("MovProduto_Guias"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 3); // the two allocations' documents and the note
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("HistoricoGuias")), 1);
}

// A note whose document is refused leaves neither its lines nor its history
// copies nor any mark; once the cause is gone, the next run posts it whole, once.
TEST_F(GuiasRemessa, GuiaInterrompidaNoDocumentoFicaPorConverterInteira)
{
    Guia g;
    const int32_t guia = InsereGuia(g);
    const int32_t l1 = InsereLinhaGuia(g, "P1", "2");
    const int32_t l2 = InsereLinhaGuia(g, "P2", "3");
    destino.Executa(QStringLiteral("create trigger RecusaGuia before insert on MovCliente when new.Tipo='GR+' "
                                   "begin select raise(abort, 'documento recusado'); end"));
    destino.ConfirmaGrupo();
    EXPECT_THROW(Converte(U("MovProduto_Guias")), ErroBD);
    const QString gr = QStringLiteral("Tipo='GR+'");
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), gr), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("HistoricoGuias"), gr), 0);
    for (const auto &[tabela, n] : {std::pair{"ZDPR10", guia}, {"ZDPR03", l1}, {"ZDPR03", l2}})
        EXPECT_EQ(Convertido(U(tabela), n), U("N")) << tabela << ' ' << n;

    destino.Executa(QStringLiteral("drop trigger RecusaGuia"));
    destino.ConfirmaGrupo();
    Converte(U("MovProduto_Guias"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), gr), 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("HistoricoGuias"), gr), 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), gr), 1);
    EXPECT_EQ(Convertido(U("ZDPR10"), guia), U("S"));
}

TEST_F(GuiasRemessa, DatasVaziaEInvalida)
{
    // Without a date the note has no year to be numbered in: named, and
    // left for its date to be mended.
    Guia semData;
    semData.data = QString();
    const int32_t n = InsereGuia(semData);
    Converte(U("MovProduto_Guias"));
    EXPECT_EQ(Convertido(U("ZDPR10"), n), U("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='GR+'")), 0);
    EXPECT_EQ(janela.relatorio, U("Documento sem Data-> 7 nº 00000077 (ZdPr10, NumRegisto %1)\r\n").arg(n));

    Guia invalida;
    invalida.num1 = U("78");
    invalida.data = U("31/02/2016");
    const int32_t m = InsereGuia(invalida);
    try {
        Converte(U("MovProduto_Guias"));
        ADD_FAILURE() << "a date that is no date ends the run";
    } catch (const ErroBD &e) {
        EXPECT_TRUE(e.Descricao().contains(U("ZdPr10"))) << e.Descricao().toStdString();
        EXPECT_TRUE(e.Descricao().contains(QString::number(m))) << e.Descricao().toStdString();
    }
    EXPECT_EQ(Convertido(U("ZDPR10"), m), U("N"));
}

} // namespace
