// An allocation made in the allocation tabs between a document a delete
// removes and one that stays: the one that stays gets its part back, and no
// other party's document of the same type, year and number does: an
// allocation's key names its party.
#include "db/Ligacao.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "support/ServidorTeste.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One run of the test: which party table and which section to delete, and the expected `saldos`
// text, one "party type balance" entry per row that stays, ordered by party then type.
struct Caso {
    const char *nome;
    bool clientes;
    bool eliminaAberturas; // otherwise the history's row
    const char *saldos;    // what stays: party, type, balance
};

// Lets gtest print a failing parameter by its name.
std::ostream &operator<<(std::ostream &os, const Caso &c) { return os << c.nome; }

class SaldosDevolvidosTeste : public ServidorTeste, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDAB02", "ZDHI03"}) {
            CriaTabelaStaging(QString::fromLatin1(t) + QStringLiteral("\n  NumRegisto identity\n  Convertido varchar(1)\n"));
            // Two rows per staging table, one for each party, since `Converte` marks staging row n
            // for party Tn.
            for (int i = 0; i < 2; ++i)
                Insere(staging, QString::fromLatin1(t), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
        }
    }

    // One document of each party, staging row n for the nth party.
    void Converte(const QString &seccao, const QString &tabelaStaging, const QString &tipo,
                  const std::vector<std::pair<int, int>> &totalESaldo)
    {
        // The parameter, not the caller, picks the party table, so the same steps run for clients
        // and suppliers.
        const QString tabela = GetParam().clientes ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece");
        SeccaoConversao s(destino, staging, seccao);
        // One unit per entry of `totalESaldo`: entry n-1 gives party Tn its total and balance, so
        // two entries write T1 and T2.
        for (int n = 1; n <= static_cast<int>(totalESaldo.size()); ++n) {
            UnidadeConversao unidade(destino, &staging);
            OrigemConversao origem(tabelaStaging, n);
            // Every party's document gets the same type, year 2014 and number 00000001, so only
            // `Codigo` tells T1's document from T2's.
            const int64_t r =
                destino
                    .InsereDevolveIdentidade(QStringLiteral("insert into ") + tabela
                                                 + QStringLiteral(" (Codigo, Tipo, Ano, Numero, Afecta, TotalDoc, SaldoDoc) "
                                                                  "values (?, ?, '2014', '00000001', 'D+', ?, ?)"),
                                             {Terceiro(n), tipo, totalESaldo[n - 1].first, totalESaldo[n - 1].second})
                    .toLongLong();
            // Recorded under staging row n of this section, which is what the section's delete
            // later finds and removes.
            RegistaDestino(tabela, r);
            MarcaConvertido(staging, tabelaStaging, n);
            // Without this the unit rolls back and leaves neither the row, its record nor its
            // mark.
            unidade.Confirma();
        }
    }
    static QString Terceiro(int n) { return QStringLiteral("T%1").arg(n); }
};

TEST_P(SaldosDevolvidosTeste, SoODocumentoQueFicaDoTerceiroDaAtribuicao)
{
    const Caso &c = GetParam();
    const QString tabela = c.clientes ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece");
    const QString aberturas = c.clientes ? QStringLiteral("ZDCL02") : QStringLiteral("ZDFR02");
    const QString historico = c.clientes ? QStringLiteral("MOVCLIENTE") : QStringLiteral("MOVFORNECE");
    // T1's opening of 100 settled by 80 of its receipt; T2's, of the same
    // number, still open, as is its receipt.
    Converte(aberturas, QStringLiteral("ZDAB02"), QStringLiteral("SIN"), {{100, 20}, {50, 50}});
    // T1's receipt of 80 has balance 0, having settled 80 of T1's opening (balance 20). T2's
    // receipt of 40 is untouched.
    Converte(historico, QStringLiteral("ZDHI03"), QStringLiteral("REC"), {{80, 0}, {40, 40}});
    // The allocation names only T1, although T2 holds a SIN and a REC with the same type, year and
    // number.
    Insere(destino, QStringLiteral("Atribui"),
           {QStringLiteral("CliFor"), QStringLiteral("Terceiro"), QStringLiteral("Tipo0"), QStringLiteral("Ano0"),
            QStringLiteral("Num0"), QStringLiteral("Tipo1"), QStringLiteral("Ano1"), QStringLiteral("Num1"),
            QStringLiteral("Avalor")},
           {c.clientes ? QStringLiteral("C") : QStringLiteral("F"), Terceiro(1), QStringLiteral("SIN"), QStringLiteral("2014"),
            QStringLiteral("00000001"), QStringLiteral("REC"), QStringLiteral("2014"), QStringLiteral("00000001"), 80});
    staging.ConfirmaGrupo();

    EliminaConvertidos(destino, staging, c.eliminaAberturas ? aberturas : historico);

    // Whichever side is deleted, the allocation goes with it.
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
    // Deleting the history: T1's SIN gets 20 + 80 = 100 back, and T2's SIN stays 50. Deleting the
    // openings: T1's REC gets 0 + 80 = 80.
    EXPECT_EQ(LinhasConsulta(destino, QStringLiteral("select Codigo, Tipo, cast(SaldoDoc as int) from ") + tabela
                                          + QStringLiteral(" order by Codigo, Tipo"))
                  .join(QStringLiteral(", "))
                  .toStdString(),
              c.saldos);
}

// Each test is named by `nome`, so the names carry no spaces.
INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosDevolvidosTeste,
    ::testing::Values(Caso{"ClientesEliminadoOHistorico", true, false, "T1 SIN 100, T2 SIN 50"},
                      Caso{"ClientesEliminadasAsAberturas", true, true, "T1 REC 80, T2 REC 40"},
                      Caso{"FornecedoresEliminadoOHistorico", false, false, "T1 SIN 100, T2 SIN 50"}),
    [](const auto &i) { return std::string(i.param.nome); });

} // namespace
