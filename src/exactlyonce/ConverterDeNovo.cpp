#include "exactlyonce/ConverterDeNovo.h"

#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/EmTransaccao.h"

#include <QVariant>

namespace {

const QString NomeTabela = QStringLiteral("LinhasPorConverter");

} // namespace

void PreparaLinhasPorConverter(Ligacao &destino)
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("PedidaPor"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Motivo"), T::Texto, 1, false, true, {}},
    };
    CriaTabelaEmFalta(destino, t);
}

void PedeLinhaPorConverter(Ligacao &destino, const QString &seccao, const QString &pedidaPor,
                           MotivoLinhaPorConverter motivo)
{
    const QString s = seccao.trimmed().toUpper();
    const QString p = pedidaPor.trimmed().toUpper();
    const QString m = QString(QLatin1Char(static_cast<char>(motivo)));
    Registos r;
    r.Abre(destino,
           QStringLiteral("select NumRegisto from LinhasPorConverter where Seccao = ? and PedidaPor = ? and Motivo = ?"),
           Registos::Modo::Leitura, {s, p, m});
    if (!r.Fim())
        return;
    r.Fecha();
    destino.Executa(QStringLiteral("insert into LinhasPorConverter (Seccao, PedidaPor, Motivo) values (?, ?, ?)"),
                    {s, p, m});
}

void LinhaConvertidaDeNovo(Ligacao &destino, const QString &seccao)
{
    if (!destino.ExisteTabela(NomeTabela))
        return;
    destino.Executa(QStringLiteral("delete from LinhasPorConverter where Seccao = ?"), {seccao.trimmed().toUpper()});
}

std::vector<LinhaPorConverter> LeLinhasPorConverter(Ligacao &destino)
{
    std::vector<LinhaPorConverter> r;
    if (!destino.ExisteTabela(NomeTabela))
        return r;
    Registos q;
    q.Abre(destino, QStringLiteral("select Seccao, PedidaPor, Motivo from LinhasPorConverter order by NumRegisto"),
           Registos::Modo::Leitura);
    for (; !q.Fim(); q.MoveSeguinte()) {
        const QString motivo = q.Valor(2).toString();
        r.push_back({q.Valor(0).toString().toUpper(), q.Valor(1).toString().toUpper(),
                     motivo == QLatin1String("L") ? MotivoLinhaPorConverter::LinhasRetomadas
                                                  : MotivoLinhaPorConverter::Atribuicoes});
    }
    return r;
}
