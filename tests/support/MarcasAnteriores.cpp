#include "support/MarcasAnteriores.h"

#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <QSet>
#include <QSqlRecord>

#include <vector>

void RegistaMarcasAnteriores(Ligacao &destino, Ligacao &staging)
{
    if (!staging.EstaAberta())
        return;
    staging.ConfirmaGrupo();
    SeccaoConversao seccao(destino, staging, QStringLiteral("CONVERSAO ANTERIOR"));
    const QString copia = IdentidadeCopia(staging, destino);
    for (const QString &tabela : staging.BaseEscrita().tables(QSql::Tables)) {
        if (!staging.BaseEscrita().record(tabela).contains(QStringLiteral("Convertido")))
            continue;
        QSet<int> registadas;
        {
            Registos r;
            r.Abre(destino,
                   QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where Copia=? "
                                  "and TabelaOrigem=?"),
                   Registos::Modo::Leitura, {copia, tabela.toUpper()});
            for (; !r.Fim(); r.MoveSeguinte())
                registadas.insert(r.Valor(0).toInt());
        }
        std::vector<int> marcadas;
        {
            Registos r;
            r.Abre(staging, QStringLiteral("select NumRegisto from ") + tabela + QStringLiteral(" where Convertido='S'"));
            for (; !r.Fim(); r.MoveSeguinte())
                marcadas.push_back(r.Valor(0).toInt());
        }
        for (int n : marcadas)
            if (!registadas.contains(n))
                MarcaConvertido(staging, tabela, n);
    }
    staging.ConfirmaGrupo();
    destino.ConfirmaGrupo();
}
