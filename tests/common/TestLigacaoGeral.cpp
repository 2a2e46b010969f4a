/*
 * Checks that LigacaoGeral always returns the same connection object, that it starts closed, and
 * that running a statement on it throws ErroBD with the LigacaoFechada number.
 */
#include "common/LigacaoGeral.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"

#include <gtest/gtest.h>

namespace {

TEST(LigacaoGeral, UmSoObjectoQueNinguemAbre)
{
    Ligacao &primeira = LigacaoGeral();
    EXPECT_EQ(&primeira, &LigacaoGeral());
    EXPECT_FALSE(primeira.EstaAberta());
    try {
        LigacaoGeral().Executa(QStringLiteral("insert into ImpostosMovProduto (Tipo) values ('FAC')"));
        ADD_FAILURE() << "a statement ran on a connection nobody opened";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), ErrosBD::LigacaoFechada);
    }
}

} // namespace
