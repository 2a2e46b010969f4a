// What ends a source row's conversion and what only leaves the row named: the
// program's own overflow leaves the row; an engine's error of the same number
// (SQLite's 6 is a locked table) ends the command, said as a lock of that
// database, with its row.
#include "common/ErroLinha.h"
#include "support/ServidorTeste.h"

#include <functional>

namespace {

class ErroLinhaTeste : public ServidorTeste {};

TEST_F(ErroLinhaTeste, ExcessoReconhecidoPeloGeneroNaoPeloNumero)
{
    struct Caso {
        const char *nome;
        std::function<ErroBD(Ligacao &)> erro;
        bool terminaOComando;
        ErroBD::Tipo tipo;
        const char *texto; // the start of the error's text, or of the report's line
    };
    const Caso casos[] = {
        {"valor fora do intervalo", [](Ligacao &) { return ErroBD::Excesso(QStringLiteral("Capacidade excedida: 1 * 2")); }, false,
         ErroBD::Tipo::Excesso, "Registo não Convertido-> Capacidade excedida: 1 * 2 (ZdCl03, NumRegisto 7)"},
        {"tabela bloqueada", [](Ligacao &l) { return l.Erro(6, QStringLiteral("database table is locked")); }, true,
         ErroBD::Tipo::Bloqueio, "database table is locked (base de dados \"Orvan01\", ficheiro "},
        {"base ocupada", [](Ligacao &l) { return l.Erro(5, QStringLiteral("database is locked")); }, true,
         ErroBD::Tipo::Bloqueio, "database is locked (base de dados \"Orvan01\", ficheiro "},
        {"outro erro número 6", [](Ligacao &) { return ErroBD(6, QStringLiteral("Outro")); }, true, ErroBD::Tipo::Geral,
         "Outro (ZdCl03, NumRegisto 7)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        janela.relatorio.clear();
        const ErroBD erro = c.erro(destino);
        try {
            EXPECT_FALSE(ConverteLinhaOuRelata(QStringLiteral("ZdCl03"), 7, [&] { throw erro; }));
            EXPECT_FALSE(c.terminaOComando);
            EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QString::fromUtf8(c.texto)});
        } catch (const ErroBD &e) {
            EXPECT_TRUE(c.terminaOComando);
            EXPECT_EQ(e.TipoErro(), c.tipo);
            EXPECT_EQ(e.Numero(), erro.Numero());
            EXPECT_TRUE(e.Descricao().startsWith(QString::fromUtf8(c.texto))) << e.what();
            EXPECT_TRUE(e.Descricao().endsWith(QStringLiteral(" (ZdCl03, NumRegisto 7)"))) << e.what();
            // The database it met, for the sentence that says what happened.
            if (c.tipo == ErroBD::Tipo::Bloqueio) {
                EXPECT_EQ(e.BaseDados(), QStringLiteral("Orvan01"));
            }
            EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
        }
    }
}

} // namespace
