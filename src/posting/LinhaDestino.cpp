#include "posting/LinhaDestino.h"

#include "db/Dialecto.h"
#include "db/Ligacao.h"

#include <QStringList>
#include <QVariantList>

int64_t InsereLinhaDestino(Ligacao &destino, const QString &tabela, const ColunasLinha &colunas)
{
    const Dialecto &d = destino.dialecto();
    QString nomes, marcas;
    QVariantList valores;
    valores.reserve(static_cast<qsizetype>(colunas.size()));
    for (const auto &[coluna, valor] : colunas) {
        if (!valores.isEmpty()) {
            nomes += QLatin1Char(',');
            marcas += QLatin1Char(',');
        }
        nomes += d.Identificador(coluna);
        marcas += QLatin1Char('?');
        valores << valor;
    }
    return destino
        .InsereDevolveIdentidade(QStringLiteral("insert into ") + d.Identificador(tabela) + QStringLiteral(" (") + nomes
                                     + QStringLiteral(") values (") + marcas + QLatin1Char(')'),
                                 valores)
        .toLongLong();
}
