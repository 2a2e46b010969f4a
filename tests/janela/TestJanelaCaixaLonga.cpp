// Message and question boxes of any length through the real window: none
// taller or wider than a 1024x768 screen holds, nor than the screen it stands
// on, its buttons in view; a text too tall for that scrolls inside the box,
// whole.
#include "JanelaComCaixas.h"

#include <QDir>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString Linhas(int n, const QString &linha)
{
    QStringList r;
    for (int i = 1; i <= n; ++i)
        r << linha.arg(i);
    return r.join(QLatin1Char('\n'));
}

TEST(JanelaCaixaLonga, CabeNoEcraComOsBotoesAVista)
{
    JanelaAberta<JanelaComCaixas> janela = AbreJanela<JanelaComCaixas>();
    ASSERT_TRUE(janela);
    JanelaComCaixas &j = *janela;
    const QSize ecra = j.screen()->availableGeometry().size().boundedTo(QSize(1024, 768));
    struct Caso {
        const char *nome;
        QString texto;
        bool desliza; // too tall for the screen
    };
    const Caso casos[] = {
        {"a few lines", QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.\n\nLinha não convertida:\n  Movimentos de Caixa"), false},
        {"three hundred rows", QStringLiteral("Linhas não convertidas:\n") + Linhas(300, QStringLiteral("  Linha %1 da lista")), true},
        {"long paragraphs", Linhas(40, QStringLiteral("Parágrafo %1: os ficheiros DBF foram copiados de novo para a base de "
                                                      "dados intermédia depois da conversão destas linhas.\n")), true},
        {"a path longer than a line", QStringLiteral("Erro 4060: O ficheiro \"/") + QString(400, QLatin1Char('x'))
                                          + QStringLiteral(".db\" não existe.\n") + Linhas(80, QStringLiteral("  %1")), true},
    };
    ASSERT_TRUE(QDir().mkpath(PastaEcras()));
    int imagem = 0;
    for (const Caso &c : casos) {
        for (const bool pergunta : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (pergunta ? ", a question" : ", a message"));
            j.caixas.clear();
            EXPECT_TRUE(j.ExecutaComandoJanela([&] {
                if (pergunta)
                    j.Pergunta(c.texto);
                else
                    j.Mensagem(c.texto);
            }));
            ASSERT_EQ(j.caixas.size(), 1u);
            const JanelaComCaixas::Caixa &caixa = j.caixas.front();
            EXPECT_EQ(caixa.texto, c.texto);
            // The box with the title bar above it on the screen.
            EXPECT_LE(caixa.tamanho.height() + 40, ecra.height()) << caixa.tamanho.height();
            EXPECT_LE(caixa.tamanho.width(), ecra.width()) << caixa.tamanho.width();
            EXPECT_TRUE(caixa.botaoVisivel);
            EXPECT_TRUE(QRect(QPoint(0, 0), caixa.tamanho).contains(caixa.botao));
            EXPECT_EQ(caixa.desliza, c.desliza);
            EXPECT_EQ(caixa.textoDeslizante, c.desliza ? c.texto : QString());
            caixa.imagem.save(QDir(PastaEcras()).filePath(QStringLiteral("caixa-longa-%1.png").arg(imagem++)));
        }
    }
}

} // namespace
