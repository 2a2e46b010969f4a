// The number a document new to the run takes: above its type's series and
// above every number recorded for the type (a document deleted meanwhile keeps
// its own for when it comes back), and none a document holds.
#include "db/Ligacao.h"
#include "exactlyonce/NumerosConvertidos.h"
#include "support/ServidorTeste.h"

#include <vector>

namespace {

struct CasoProximo {
    const char *nome;
    std::vector<const char *> registados; // numbers recorded for the type, under other keys
    std::vector<const char *> emUso;      // numbers of the type's documents
    const char *proximo;                  // the series' next number
    const char *esperado;
};

class NumerosConvertidosTeste : public ServidorTeste {};

TEST_F(NumerosConvertidosTeste, NumeroDeUmaChaveNova)
{
    const CasoProximo casos[] = {
        {"nada registado", {}, {}, "00000009", "00000009"},
        {"acima da série", {"00000010"}, {}, "00000009", "00000011"},
        {"abaixo da série", {"00000005", "00000003"}, {}, "00000009", "00000009"},
        {"o maior dos registados", {"00000010", "00000099", "00000100", "00000020"}, {}, "00000009", "00000101"},
        {"em uso por um documento numerado à parte", {"00000010"}, {"00000011", "00000012"}, "00000009", "00000013"},
    };
    PreparaNumerosConvertidos(destino);
    for (const CasoProximo &c : casos) {
        SCOPED_TRACE(c.nome);
        destino.Executa(QStringLiteral("delete from NumerosConvertidos"));
        destino.Executa(QStringLiteral("delete from MovFornece"));
        int k = 0;
        for (const char *n : c.registados)
            destino.Executa(QStringLiteral("insert into NumerosConvertidos (Tipo, Chave, Numero) values ('VFA', ?, ?)"),
                            {QStringLiteral("outra %1").arg(++k), QString::fromLatin1(n)});
        for (const char *n : c.emUso)
            destino.Executa(QStringLiteral("insert into MovFornece (Codigo, Tipo, Numero, Ano) values ('F1', 'VFA', ?, '2014')"),
                            {QString::fromLatin1(n)});
        const NumeroChave n = NumeroDaChave(destino, QStringLiteral("vfa "), {QStringLiteral("ZDFR03"), QStringLiteral("F1")},
                                            {}, QString::fromLatin1(c.proximo), QStringLiteral("MovFornece"));
        EXPECT_EQ(n.numero, QString::fromLatin1(c.esperado));
    }
}

} // namespace
