#include "SaldosTeste.h"

#include "db/ErroBD.h"

namespace {

using Icone = JanelaConversor::Icone;

class SaldosServicos : public SaldosTeste {
protected:
    void DefineAno(const QVariant &ano)
    {
        destino.Executa(QStringLiteral("update ParamGeral set AnoCalculo = ?"), {ano});
        destino.ConfirmaGrupo();
    }
};

TEST_F(SaldosServicos, PassaAChaveAMaiusculasNaVariavelDoChamador)
{
    QString tabela = QStringLiteral("ZdPr02");
    int16_t eliminar = 1;
    ConverteSaldosIniciais(tabela, eliminar);
    EXPECT_EQ(tabela, QStringLiteral("ZDPR02"));
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(janela.cursorEspera, 0);
}

// Without a calculation year no opening document can be dated: each known
// key stops with the message; another key reads nothing.
TEST_F(SaldosServicos, SemAnoDeCalculoNaoLancaNada)
{
    struct Caso {
        QVariant ano;
        QString chave;
        bool mensagem;
    };
    const QVariant nulo(QMetaType::fromType<QString>());
    const Caso casos[] = {
        {QStringLiteral("2014"), QStringLiteral("ZdCl02"), false},
        {QString(), QStringLiteral("ZdCl02"), true},
        {QStringLiteral("    "), QStringLiteral("ZdFr02"), true},
        {nulo, QStringLiteral("zdoc02"), true},
        {QString(), QStringLiteral("ZDPR02"), true},
        {QString(), QStringLiteral("ZdCx02"), true},
        {QString(), QStringLiteral("ZdBc02"), true},
        {QString(), QStringLiteral("ZdCl01"), false},
        {QString(), QStringLiteral(" ZdCl02"), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        DefineAno(c.ano);
        janela.mensagens.clear();
        QString tabela = c.chave;
        int16_t eliminar = 0;

        ConverteSaldosIniciais(tabela, eliminar);

        if (c.mensagem) {
            ASSERT_EQ(janela.mensagens.size(), 1u);
            EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("Sem ano de Calculo definido!"));
            EXPECT_EQ(janela.mensagens[0].icone, Icone::Exclamacao);
        } else {
            EXPECT_TRUE(janela.mensagens.empty());
        }
        EXPECT_EQ(janela.cursorEspera, 0);
    }
}

// The year is read only for a known key: without ParamGeral, another key
// goes through and a known one fails at that read.
TEST_F(SaldosServicos, SoUmaChaveConhecidaLeOAno)
{
    destino.Executa(QStringLiteral("drop table ParamGeral"));
    destino.ConfirmaGrupo();
    QString outra = QStringLiteral("MovCliente");
    int16_t eliminar = 0;
    EXPECT_NO_THROW(ConverteSaldosIniciais(outra, eliminar));
    QString conhecida = QStringLiteral("ZdCx02");
    EXPECT_THROW(ConverteSaldosIniciais(conhecida, eliminar), ErroBD);
    EXPECT_EQ(janela.cursorEspera, 0);
}

} // namespace
