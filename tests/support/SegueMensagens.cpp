#include "support/SegueMensagens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ConversaoEmpresa {

QString Nome(const LinhaLista &l)
{
    return QString::fromUtf16(l.texto).trimmed();
}

QString Nome(const char16_t *chave)
{
    return Nome(LinhaHistorico(chave));
}

const LinhaLista &Linha(int numero)
{
    return numero <= static_cast<int>(std::size(Mestres)) ? Mestres[numero - 1]
                                                          : Historico[numero - 1 - static_cast<int>(std::size(Mestres))];
}

int Numero(const LinhaLista &l)
{
    for (int n = 1; n <= static_cast<int>(std::size(Mestres) + std::size(Historico)); ++n)
        if (&Linha(n) == &l)
            return n;
    return 0;
}

QString Fim(const Execucao &e)
{
    return e.mensagens.isEmpty() ? QString() : e.mensagens.last();
}

QString Texto(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

std::vector<const LinhaLista *> Nomeadas(const QString &fim)
{
    std::vector<const LinhaLista *> r;
    bool informativa = false;
    for (const QString &linha : fim.split(QLatin1Char('\n'))) {
        if (!linha.startsWith(QLatin1String("  "))) {
            informativa = linha.endsWith(QLatin1String("documentos de:"));
            continue;
        }
        if (informativa)
            continue;
        for (int n = 1; n <= static_cast<int>(std::size(Mestres) + std::size(Historico)); ++n)
            if (Nome(Linha(n)) == linha.trimmed() && std::find(r.begin(), r.end(), &Linha(n)) == r.end())
                r.push_back(&Linha(n));
    }
    return r;
}

void SegueOPrimeiro(const QString &pasta, QString fim)
{
    std::printf("    runs");
    for (int vez = 0;; ++vez) {
        const std::vector<const LinhaLista *> nomeadas = Nomeadas(fim);
        if (nomeadas.empty())
            break;
        ASSERT_LT(vez, 30) << "still asked:\n" << fim.toStdString();
        const LinhaLista &primeira = *nomeadas.front();
        std::printf(" %d", Numero(primeira));
        const Execucao e = Executa(pasta, {&primeira}, true);
        EXPECT_FALSE(e.erro) << Texto(e.mensagens).toStdString();
        // A refusal is in the report, whatever the closing message says of it.
        ASSERT_TRUE(e.relatorio.filter(QStringLiteral("Não Convertido-> ") + Nome(primeira) + QLatin1Char(':')).isEmpty())
            << "row " << Numero(primeira) << ", named first, refused. The message that named it:\n"
            << fim.toStdString() << "\nIts own:\n" << Fim(e).toStdString();
        fim = Fim(e);
    }
    std::printf("\n");
}

} // namespace ConversaoEmpresa
