/*
 * Runs the whole table conversion over one source row in each of eight staging tables and checks
 * that every chosen section writes exactly its own row to the target. SetUp builds the staging
 * tables with an identity, CONVERTIDO, Codi and a description column, plus the extra columns some
 * sections read, and puts one row with code "12" in each. The test then lists the sections on the
 * window object, turns deletion on and starts the run.
 */
#include "app/Comandos.h"
#include "support/ServidorTeste.h"

namespace {

// The conversion run hands each master row to both converters: each row must
// be converted once, by its own section, and the keys of one converter must
// leave the other's tables alone.
class ConversaoCodigosBancos : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        // Each pair names a staging table and its description column; every table gets a row with
        // Codi "12" and the description "De " plus the table name, so each target row shows which
        // source it came from.
        const char *tabelas[][2] = {{"ZdTb05", "Descr"}, {"ZdTb06", "Descr"}, {"ZdVd01", "Nome"}, {"ZdBc01", "Nome"},
                                    {"ZdCx01", "Nome"}, {"ZdTb02", "Descr"}, {"ZdTb10", "Descr"}};
        for (const auto &t : tabelas) {
            QString def = QStringLiteral("%1\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  %2 varchar(40)\n")
                              .arg(QLatin1String(t[0]), QLatin1String(t[1]));
            if (QLatin1String(t[0]) == QLatin1String("ZdTb06"))
                def += QStringLiteral("  Desc1 money\n  Desc2 money\n  Desc3 money\n");
            if (QLatin1String(t[0]) == QLatin1String("ZdBc01"))
                for (const char *c : {"Telf", "TFax", "Mora", "Loca", "TCodP", "Emai", "Cont", "Obse1", "Obse2", "Obse3", "NIB"})
                    def += QStringLiteral("  %1 varchar(40)\n").arg(QLatin1String(c));
            if (QLatin1String(t[0]) == QLatin1String("ZdTb10"))
                def += QStringLiteral("  Equivalencia varchar(3)\n");
            CriaTabelaStaging(def);
            Insere(staging, QLatin1String(t[0]), {QStringLiteral("Codi"), QLatin1String(t[1])},
                   {QStringLiteral("12"), QStringLiteral("De ") + QLatin1String(t[0])});
        }
        // The family table is made on its own because it also holds the family code Coda beside
        // the group code Codi.
        CriaTabelaStaging(QStringLiteral("ZdTb11\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                         "  Coda varchar(10)\n  Descr varchar(40)\n  Equivalencia varchar(3)\n"));
        Insere(staging, QStringLiteral("ZdTb11"), {QStringLiteral("Codi"), QStringLiteral("Coda"), QStringLiteral("Descr")},
               {QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("De ZdTb11")});
    }
};

TEST_F(ConversaoCodigosBancos, CadaLinhaMestraConvertidaPelaSuaSeccao)
{
    const char *linhas[][2] = {
        {"Tabela de Formas de Pagamento", "PagaComo"},   {"Tabela de Descontos (Tabelados)", "TabDescontosTabelados"},
        {"Tabela de Vendedores", "TabVendedor"},         {"Tabela de Bancos/Contas", "Bancos"},
        {"Tabela de Caixa", "Caixas"},                   {"Tabela de Famílias de Clientes", "TabFamCli"},
        {"Tabela de Grupos de Produtos", "TabGrupoPro"}, {"Tabela de Famílias de Produtos", "TabFamPro"},
    };
    // Each entry pairs a caption with its section key, the third field set to true.
    for (const auto &l : linhas)
        janela.tabelas.push_back({QLatin1String(l[0]), QLatin1String(l[1]), true});
    // With deletion on, each section empties its target table first, so the counts below reflect
    // only this run.
    janela.eliminar = 1;

    ExecutaConversao();

    ASSERT_FALSE(janela.mensagens.empty());
    EXPECT_EQ(janela.mensagens.back().texto, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
    // The same source code "12" comes out differently per section: the payment form keeps its last
    // character, "2", most sections keep "12", and the group and family become "001".
    const char *esperado[][3] = {
        {"PagaComo", "2", "De ZdTb05"},     {"TabDescontosTabelados", "12", "De ZdTb06"}, {"TabVendedor", "12", "De ZdVd01"},
        {"Bancos", "12", "De ZdBc01"},      {"Caixas", "12", "De ZdCx01"},                {"TabFamCli", "12", "De ZdTb02"},
        {"TabGrupoPro", "001", "De ZdTb10"}, {"TabFamPro", "001", "De ZdTb11"},
    };
    for (const auto &e : esperado) {
        SCOPED_TRACE(e[0]);
        EXPECT_EQ(Conta(destino, QLatin1String(e[0])), 1);
        EXPECT_EQ(Valor(destino, QStringLiteral("select Codigo from ") + QLatin1String(e[0])).toString(), QLatin1String(e[1]));
        EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from ") + QLatin1String(e[0])).toString(), QLatin1String(e[2]));
    }
    // The bank row also adds one account under bank "12", the account code being the source code
    // itself.
    EXPECT_EQ(Conta(destino, QStringLiteral("ContaBan"), QStringLiteral("Banco='12' and Conta='12'")), 1);
    // The wait-cursor count is back at 0 once the run ends.
    EXPECT_EQ(janela.cursorEspera, 0);
}

} // namespace
