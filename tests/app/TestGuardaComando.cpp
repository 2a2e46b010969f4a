#include "common/GuardaComando.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A command started while another runs (the first one yielding to the
// message loop) is refused and never runs.
TEST(GuardaComando, UmComandoDuranteOutroNaoCorre)
{
    int corridas = 0;
    bool aceite = true;
    EXPECT_TRUE(ExecutaComando([&] {
        ++corridas;
        EXPECT_TRUE(ComandoEmCurso());
        aceite = ExecutaComando([&] { ++corridas; });
    }));
    EXPECT_FALSE(aceite);
    EXPECT_EQ(corridas, 1);
    EXPECT_FALSE(ComandoEmCurso());

    EXPECT_TRUE(ExecutaComando([&] { ++corridas; }));
    EXPECT_EQ(corridas, 2);
}

// A command that fails leaves the way open for the next one.
TEST(GuardaComando, UmaFalhaLibertaAGuarda)
{
    EXPECT_THROW(ExecutaComando([] { throw std::runtime_error("falha"); }), std::runtime_error);
    EXPECT_FALSE(ComandoEmCurso());
    bool correu = false;
    EXPECT_TRUE(ExecutaComando([&] { correu = true; }));
    EXPECT_TRUE(correu);
}

} // namespace
