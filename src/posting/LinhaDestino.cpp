#include "posting/LinhaDestino.h"

#include "db/Dialecto.h"
#include "db/Ligacao.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <array>

namespace {

// The insert's text, built once a connection, table and columns: a routine
// posts many rows with the same columns, and the table's delimited names
// cost more to build than the values to bind.
struct TextoInsercao {
    int sessao = 0; // the connection as opened: its dialect
    QString tabela;
    std::vector<QString> colunas;
    QString sql;
    uint64_t uso = 0;
};

bool MesmasColunas(const TextoInsercao &t, const ColunasLinha &colunas)
{
    return std::equal(t.colunas.begin(), t.colunas.end(), colunas.begin(), colunas.end(),
                      [](const QString &a, const auto &b) { return a == b.first; });
}

QString Insercao(Ligacao &destino, const QString &tabela, const ColunasLinha &colunas)
{
    thread_local std::array<TextoInsercao, 16> textos;
    thread_local uint64_t usos = 0;
    const int sessao = destino.Sessao();
    for (TextoInsercao &t : textos)
        if (t.sessao == sessao && sessao != 0 && t.tabela == tabela && MesmasColunas(t, colunas)) {
            t.uso = ++usos;
            return t.sql;
        }
    const Dialecto &d = destino.dialecto();
    QString nomes, marcas;
    for (const auto &c : colunas) {
        if (!nomes.isEmpty()) {
            nomes += QLatin1Char(',');
            marcas += QLatin1Char(',');
        }
        nomes += d.Identificador(c.first);
        marcas += QLatin1Char('?');
    }
    TextoInsercao &t = *std::min_element(textos.begin(), textos.end(),
                                         [](const TextoInsercao &a, const TextoInsercao &b) { return a.uso < b.uso; });
    t.sessao = sessao;
    t.tabela = tabela;
    t.colunas.clear();
    for (const auto &c : colunas)
        t.colunas.push_back(c.first);
    t.sql = QStringLiteral("insert into ") + d.Identificador(tabela) + QStringLiteral(" (") + nomes
            + QStringLiteral(") values (") + marcas + QLatin1Char(')');
    t.uso = ++usos;
    return t.sql;
}

} // namespace

int64_t InsereLinhaDestino(Ligacao &destino, const QString &tabela, const ColunasLinha &colunas)
{
    QVariantList valores;
    valores.reserve(static_cast<qsizetype>(colunas.size()));
    for (const auto &c : colunas)
        valores << c.second;
    return destino.InsereDevolveIdentidade(Insercao(destino, tabela, colunas), valores).toLongLong();
}
