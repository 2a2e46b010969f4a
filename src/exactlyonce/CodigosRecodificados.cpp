#include "exactlyonce/CodigosRecodificados.h"

#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <algorithm>
#include <utility>

namespace {

const QString Tabela = QStringLiteral("ProdutosRecodificados");

} // namespace

CodigosRecodificados::CodigosRecodificados(const std::vector<Recodificacao> &recodificacoes)
{
    // Which product (by the key of the code the conversion made) holds each
    // code the replay has moved one to: the inverse of actual_.
    QHash<QString, QString> dono;
    for (const Recodificacao &r : recodificacoes) {
        const QString antigo = ChaveComoBD(r.antigo), novo = ChaveComoBD(r.novo);
        if (antigo.isEmpty() || novo.isEmpty())
            continue;
        QString produto = antigo;
        if (const auto d = dono.constFind(antigo); d != dono.cend()) {
            produto = d.value();
            dono.remove(antigo);
        } else if (const auto a = actual_.constFind(antigo); a != actual_.cend()) {
            // Its own code held again (converted under it since): this move is the newest.
            dono.remove(ChaveComoBD(a.value()));
        }
        // The recoding found the new code free: whoever the replay left there is not.
        if (const auto d = dono.constFind(novo); d != dono.cend()) {
            actual_.remove(d.value());
            dono.remove(novo);
        }
        if (novo == produto) {
            actual_.remove(produto);
            continue;
        }
        actual_.insert(produto, r.novo);
        dono.insert(novo, produto);
    }
}

CodigosRecodificados CodigosRecodificados::Le(Ligacao &destino)
{
    if (!destino.ExisteTabela(Tabela))
        return {};
    std::vector<Recodificacao> lidas;
    Registos r;
    r.Abre(destino, QStringLiteral("Select CodigoAntigo, CodigoNovo from ProdutosRecodificados order by NumRegisto"));
    for (; !r.Fim(); r.MoveSeguinte())
        lidas.push_back({r.Valor(0).toString(), r.Valor(1).toString()});
    r.Fecha();
    return CodigosRecodificados(lidas);
}

QString CodigosRecodificados::Actual(const QString &codigo) const
{
    if (actual_.isEmpty())
        return codigo;
    const auto a = actual_.constFind(ChaveComoBD(codigo));
    return a == actual_.cend() ? codigo : a.value();
}

namespace {

struct Lidos {
    int sessao;
    CodigosRecodificados codigos;
};

// The last few connections': a run's target connections take turns.
std::vector<Lidos> &Lidas()
{
    static std::vector<Lidos> l;
    return l;
}

} // namespace

QString CodigoProdutoActual(Ligacao &destino, const QString &codigo)
{
    std::vector<Lidos> &lidas = Lidas();
    const int sessao = destino.Sessao();
    auto it = std::find_if(lidas.begin(), lidas.end(), [&](const Lidos &l) { return l.sessao == sessao; });
    if (it == lidas.end()) {
        Lidos novos{sessao, CodigosRecodificados::Le(destino)};
        if (lidas.size() >= 4)
            lidas.erase(lidas.begin());
        lidas.push_back(std::move(novos));
        it = lidas.end() - 1;
    }
    return it->codigos.Actual(codigo);
}
