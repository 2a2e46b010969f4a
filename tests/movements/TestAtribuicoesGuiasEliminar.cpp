/*
 * Checks that rerunning the allocation and note passes with the delete option leaves the target
 * and the staging flags as a single plain run left them. SetUp seeds one allocation in each of the
 * three allocation tables and two notes with three lines. It also adds rows written by others:
 * allocations and a leftover line already marked "S" with its posted movement. It then runs all
 * four keys once and keeps Estado as the baseline. One test replays the keys with the delete
 * option in several orders and compares against the baseline. The other test checks the first
 * status line of each delete.
 */
#include "AtribuicoesGuiasTeste.h"

#include "posting/LinhaDestino.h"

namespace {

// Rows 21 to 24 of the table list converted, then run again with the delete
// option, in several orders: each allocation and each note stays once, and
// what other rows (or the allocation tabs) wrote stays as it was.
class AtribuicoesGuiasEliminar : public AtribuicoesGuiasTeste {
protected:
    void SetUp() override
    {
        AtribuicoesGuiasTeste::SetUp();
        // A default row for the client table, and filled codes "9" and "123" for the supplier and
        // other-creditor tables.
        InsereAtribuicao(staging, U("ZdCl04"), LinhaAtribuicao());
        InsereAtribuicao(staging, U("ZdFr04"), DeFornecedor("9"));
        InsereAtribuicao(staging, U("ZdOc04"), DeFornecedor("123"));
        Guia g;
        InsereGuia(g);
        InsereLinhaGuia(g, "P1", "2");
        InsereLinhaGuia(g, "P2", "1");
        // A second note that differs from the first only in its numbers. The two notes keep
        // separate keys, and the note pass posts both.
        Guia d;
        d.num1 = U("78");
        d.num3 = U("9009");
        InsereGuia(d);
        InsereLinhaGuia(d, "P1", "1");

        // Written by others: allocations by age, and a line of a note kind that
        // the leftover-line pass posted.
        for (const char *cliFor : {"C", "F"})
            InsereLinhaDestino(destino, U("Atribui"),
                               {{U("Tipo0"), U("C01")}, {U("CliFor"), U(cliFor)},
                                {U("Terceiro"), U(cliFor) == QLatin1String("C") ? U("0000000007") : U("0000000009")}});
        // A line already marked "S" whose movement is already in MovProduto. The notes pass must
        // neither read it nor set its flag back, and Estado checks that flag after each delete.
        Guia sobra;
        sobra.num1 = U("99");
        LinhaProduto l;
        l.clie = sobra.codi;
        l.num1 = sobra.num1;
        l.num3 = sobra.num3;
        l.convertido = U("S");
        sobraLinha = InsereLinhaProduto(staging, l);
        InsereLinhaDestino(destino, U("MovProduto"), {{U("Tipo"), U("AS+")}, {U("Numero"), U("00000099")}});
        // Commits the rows added to the target, so the conversion calls see them.
        destino.ConfirmaGrupo();

        // The baseline run: every key once without the delete option.
        for (const char *chave : Chaves)
            Corre(chave, 0);
        antes = Estado();
    }

    // The order of the keys is the order the test cases index into and the order of the delete
    // status texts.
    static constexpr const char *Chaves[] = {"MovCliente_Atribui", "MovFornece_Atribui", "MovForneceOC_Atribui",
                                            "MovProduto_Guias"};

    void Corre(const char *chave, int16_t eliminar)
    {
        // Like MovimentosTeste::Converte, this calls RegistaMarcasAnteriores before each
        // conversion, but it takes the key as a C string.
        RegistaMarcasAnteriores(destino, staging);
        QString tabela = U(chave);
        ConverteTabelaMovimentos(tabela, eliminar);
    }

    // What the rows hold: per table and group, the count; every staging flag.
    QStringList Estado()
    {
        QStringList e;
        // Each entry reads like "C/0000000007/2" or "ZDPR03/5/S". The order by keeps the list in a
        // fixed order, so two snapshots compare equal only when every count and flag matches.
        e << Coluna(destino, QStringLiteral("select CliFor || '/' || Terceiro || '/' || count(*) from Atribui "
                                            "group by CliFor, Terceiro order by 1"));
        for (const char *t : {"MovCliente", "MovFornece", "MovProduto", "HistoricoGuias"})
            e << Coluna(destino, QStringLiteral("select '%1/' || Tipo || '/' || count(*) from %1 group by Tipo order by 1")
                                     .arg(U(t)));
        // Every staging row is listed with its flag, so a row the delete set back and did not
        // convert again shows as a difference.
        for (const char *t : {"ZDCL04", "ZDFR04", "ZDOC04", "ZDPR10", "ZDPR03"})
            e << Coluna(staging, QStringLiteral("select '%1/' || NumRegisto || '/' || CONVERTIDO from %1 order by NumRegisto")
                                     .arg(U(t)));
        return e;
    }

    int32_t sobraLinha = 0;
    QStringList antes;
};

TEST_F(AtribuicoesGuiasEliminar, CadaAtribuicaoEGuiaFicaUmaVez)
{
    // The first run linked and posted everything once.
    EXPECT_TRUE(antes.contains(U("C/0000000007/2")));
    EXPECT_TRUE(antes.contains(U("F/0000000009/2")));
    EXPECT_TRUE(antes.contains(U("F/00000OC123/1")));
    EXPECT_TRUE(antes.contains(U("MovProduto/GR+/2")));
    EXPECT_TRUE(antes.contains(U("MovProduto/GR-/1")));
    EXPECT_TRUE(antes.contains(U("HistoricoGuias/GR+/2")));
    EXPECT_TRUE(antes.contains(U("MovCliente/GR+/1")));
    EXPECT_TRUE(antes.contains(QStringLiteral("ZDPR03/%1/S").arg(sobraLinha)));

    // Each case replays a subset of the passes with delete. The "24 duas vezes" case shows that a
    // second delete in a row also leaves a single copy.
    const struct {
        const char *nome;
        std::vector<int> chaves; // indexes into Chaves, each run with the delete option
    } casos[] = {
        {"21 a 24", {0, 1, 2, 3}},
        {"só 23", {2}},
        {"só 22", {1}},
        {"23 antes de 22", {2, 1}},
        {"24 duas vezes", {3, 3}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the status lines of this case's runs are kept.
        janela.estados.clear();
        for (int i : c.chaves)
            Corre(Chaves[i], 1);
        // Equality means the delete removed just what the replayed passes wrote and the conversion
        // wrote it once again. Rows of passes not replayed, and rows from others, are untouched.
        EXPECT_EQ(Estado(), antes);
        EXPECT_EQ(janela.relatorio, QString());
    }
}

TEST_F(AtribuicoesGuiasEliminar, EstadoDaEliminacaoDeCadaPassagem)
{
    const char *textos[] = {"Eliminando Registos na Tabela de Atribuições de Clientes...",
                            "Eliminando Registos na Tabela de Atribuições de Fornecedores...",
                            "Eliminando Registos na Tabela de Atribuições de Fornecedores OC ...",
                            "Eliminando Registos na Tabela de Guias ..."};
    for (int i = 0; i < 4; ++i) {
        janela.estados.clear();
        Corre(Chaves[i], 1);
        // Estados keeps only lines shown after a cleared caption, so the first one is the delete's
        // announcement.
        ASSERT_FALSE(Estados().isEmpty()) << Chaves[i];
        EXPECT_EQ(Estados().first(), U("\r\n") + U(textos[i])) << Chaves[i];
    }
}

} // namespace
