#include "common/Janela.h"
#include "common/Relatorio.h"
#include "support/JanelaFalsa.h"

#include <gtest/gtest.h>

namespace {

class RelatorioEstado : public ::testing::Test {
protected:
    void SetUp() override { DefineJanela(&janela); }
    void TearDown() override { DefineJanela(nullptr); }
    JanelaFalsa janela;
};

TEST_F(RelatorioEstado, ALinhaNovaFicaPorCima)
{
    EscreveRelatorio(QStringLiteral("A"));
    EXPECT_EQ(janela.relatorio, QStringLiteral("A\r\n"));
    EscreveRelatorio(QStringLiteral("B"));
    EXPECT_EQ(janela.relatorio, QStringLiteral("B\r\nA\r\n"));
    EscreveRelatorio(QString());
    EXPECT_EQ(janela.relatorio, QStringLiteral("\r\nB\r\nA\r\n"));
    EXPECT_EQ(janela.eventosProcessados, 3); // repaints after each line
}

// The caption is emptied and replaced, never added to.
TEST_F(RelatorioEstado, OEstadoESubstituido)
{
    MostraEstado(QStringLiteral("X"));
    EXPECT_EQ(janela.estado, QStringLiteral("\r\nX"));
    MostraEstado(QStringLiteral("Y"));
    EXPECT_EQ(janela.estado, QStringLiteral("\r\nY"));
    EXPECT_EQ(janela.estados, (QStringList{QString(), QStringLiteral("\r\nX"), QString(), QStringLiteral("\r\nY")}));
    EXPECT_EQ(janela.eventosProcessados, 2);
}

} // namespace
