#include "SaldosTeste.h"

namespace {

// Two source clients (or products) sharing one code read the same latest
// balance row: it opens once, whichever of them comes first, and the later
// row of the year is the one read, on either engine.
TEST_F(SaldosTeste, DuasEntidadesDoMesmoCodigoAbremOSaldoUmaVez)
{
    Cliente("3");
    Mestre("ZdCl01", "3");
    Mestre("ZdCl01", "3");
    Saldo("ZdCl02", "3", 2016, "10", "0");
    Saldo("ZdCl02", "3", 2016, "25.5", "0");
    Converte("ZdCl02");
    EXPECT_EQ(Linhas(destino, QStringLiteral("select TotalDoc from MovCliente")), QStringList{U("25.5")});

    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {U("P1"), U("P1")});
    Mestre("ZdPr01", "P1", "2");
    Mestre("ZdPr01", "P1", "2");
    Saldo("ZdPr02", "P1", 2016, "7", "0", "1");
    Converte("ZdPr02");
    EXPECT_EQ(Linhas(destino, QStringLiteral("select QuantNormal from MovProduto")), QStringList{U("7")});
}

} // namespace
