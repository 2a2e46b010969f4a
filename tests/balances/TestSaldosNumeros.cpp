// The supplier and other-creditor openings (rows 27 and 28) number from one
// series: each run again, with the delete option, in any order and any number
// of times, keeps the numbers its documents were first given.
#include "SaldosTeste.h"

#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/TabelasPrograma.h"

#include <vector>

namespace {

class SaldosNumeros : public SaldosTeste {
protected:
    void SetUp() override
    {
        SaldosTeste::SetUp();
        for (const char *f : {"F1", "F2", "F3", "OC1", "OC2", "F4"})
            Fornecedor(f);
        destino.ConfirmaGrupo();
        Origens();
    }

    void Origens()
    {
        for (const char *f : {"F1", "F2", "F3"}) {
            Mestre("ZdFr01", f);
            Saldo("ZdFr02", f, 2015, "20", "0");
        }
        for (const char *o : {"1", "2"}) {
            Mestre("ZdOc01", o);
            Saldo("ZdOc02", o, 2015, "30", "0");
        }
    }

    // The staging tables built again, as a new copy of the source files.
    void NovaCopia()
    {
        for (const char *t : {"ZDFR01", "ZDFR02", "ZDOC01", "ZDOC02"})
            staging.Executa(QStringLiteral("drop table ") + U(t));
        staging.ConfirmaGrupo();
        for (const char *t : {"ZDFR", "ZDOC"})
            CriaTabelasStaging(U(t));
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
        Origens();
    }

    QStringList Documentos()
    {
        return Linhas(destino, QStringLiteral("select Codigo, Tipo, Numero from MovFornece order by Codigo"));
    }
};

struct CasoNumeros {
    const char *nome;
    std::vector<std::pair<const char *, int>> passos; // key ("copia": a new copy) and delete option
};

std::ostream &operator<<(std::ostream &os, const CasoNumeros &c) { return os << c.nome; }

class SaldosNumerosCasos : public SaldosNumeros, public ::testing::WithParamInterface<CasoNumeros> {};

TEST_P(SaldosNumerosCasos, CadaAberturaComOPrimeiroNumero)
{
    Converte("ZdFr02");
    Converte("ZdOc02");
    const QStringList primeiros{U("F1 SFD 00000001"), U("F2 SFD 00000002"), U("F3 SFD 00000003"),
                                U("OC1 SFD 00000004"), U("OC2 SFD 00000005")};
    ASSERT_EQ(Documentos(), primeiros);
    for (const auto &[chave, eliminar] : GetParam().passos) {
        SCOPED_TRACE(chave);
        if (U(chave) == QLatin1String("copia"))
            NovaCopia();
        else
            Converte(chave, eliminar);
        EXPECT_EQ(Documentos(), primeiros);
        // The series stands at the highest number in use, never below it.
        EXPECT_EQ(UltNumero("SFD"), U("00000005"));
    }
    EXPECT_TRUE(janela.mensagens.empty()) << janela.mensagens.front().texto.toStdString();
    EXPECT_FALSE(janela.relatorio.contains(U("Série"))) << janela.relatorio.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosNumerosCasos,
    ::testing::Values(
        CasoNumeros{"fornecedores de novo, duas vezes", {{"ZdFr02", 1}, {"ZdFr02", 1}}},
        CasoNumeros{"outros credores de novo, duas vezes", {{"ZdOc02", 1}, {"ZdOc02", 1}}},
        CasoNumeros{"uma e outra alternadas", {{"ZdFr02", 1}, {"ZdOc02", 1}, {"ZdOc02", 1}, {"ZdFr02", 1}, {"ZdOc02", 1}}},
        CasoNumeros{"outros credores antes dos fornecedores", {{"ZdOc02", 1}, {"ZdFr02", 1}, {"ZdFr02", 1}}},
        CasoNumeros{"depois de uma nova cópia", {{"copia", 0}, {"ZdOc02", 1}, {"ZdFr02", 1}}},
        CasoNumeros{"nova cópia, fornecedores primeiro", {{"copia", 0}, {"ZdFr02", 1}, {"copia", 0}, {"ZdOc02", 1}, {"ZdFr02", 1}}}));

// The rows run first in the other order number the other way, and keep that.
TEST_F(SaldosNumeros, OrdemInversaGuardaOsSeusNumeros)
{
    Converte("ZdOc02");
    Converte("ZdFr02");
    const QStringList primeiros{U("F1 SFD 00000003"), U("F2 SFD 00000004"), U("F3 SFD 00000005"),
                                U("OC1 SFD 00000001"), U("OC2 SFD 00000002")};
    ASSERT_EQ(Documentos(), primeiros);
    for (const char *chave : {"ZdOc02", "ZdFr02", "ZdFr02", "ZdOc02"}) {
        SCOPED_TRACE(chave);
        Converte(chave, 1);
        EXPECT_EQ(Documentos(), primeiros);
        EXPECT_EQ(UltNumero("SFD"), U("00000005"));
    }
}

// A document new to a run again takes the next free number: above every
// number given, those of the documents its own delete removed included.
TEST_F(SaldosNumeros, NovoDocumentoNoNumeroSeguinteLivre)
{
    Converte("ZdFr02");
    Converte("ZdOc02");
    Mestre("ZdFr01", "F4");
    Saldo("ZdFr02", "F4", 2015, "20", "0");
    // F4 comes after F3 in the master's order; its number after OC2's.
    Converte("ZdFr02", 1);
    EXPECT_EQ(Documentos(), (QStringList{U("F1 SFD 00000001"), U("F2 SFD 00000002"), U("F3 SFD 00000003"),
                                         U("F4 SFD 00000006"), U("OC1 SFD 00000004"), U("OC2 SFD 00000005")}));
    EXPECT_EQ(UltNumero("SFD"), U("00000006"));

    // The other creditors' delete sets the series back no lower than the
    // highest number still in use, and a new other creditor follows it.
    Fornecedor("OC3");
    destino.ConfirmaGrupo();
    Mestre("ZdOc01", "3");
    Saldo("ZdOc02", "3", 2015, "30", "0");
    Converte("ZdOc02", 1);
    EXPECT_EQ(Documentos(),
              (QStringList{U("F1 SFD 00000001"), U("F2 SFD 00000002"), U("F3 SFD 00000003"), U("F4 SFD 00000006"),
                           U("OC1 SFD 00000004"), U("OC2 SFD 00000005"), U("OC3 SFD 00000007")}));
    EXPECT_EQ(UltNumero("SFD"), U("00000007"));
}

// The numbers an earlier version recorded, under its keys (the entity's code
// as the target knows it), after the documents went: each opening document
// converted again takes its own.
TEST_F(SaldosNumeros, RegistosDaVersaoAnterior)
{
    PreparaRegistosConvertidos(destino);
    for (const auto &[chave, numero] : {std::pair{"ZDFR02|F2||2016-01-01", "00000007"},
                                        std::pair{"ZDFR02|F1||2016-01-01", "00000008"},
                                        std::pair{"ZDOC02|OC1||2016-01-01", "00000006"}})
        destino.Executa(U("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('SFD', ?, ?)"), {U(chave), U(numero)});
    DefineUltNumero("SFD", "00000008");
    Converte("ZdFr02");
    Converte("ZdOc02");
    EXPECT_EQ(Documentos(), (QStringList{U("F1 SFD 00000008"), U("F2 SFD 00000007"), U("F3 SFD 00000009"),
                                         U("OC1 SFD 00000006"), U("OC2 SFD 00000010")}));
}

} // namespace
