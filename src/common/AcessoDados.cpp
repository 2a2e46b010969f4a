#include "common/AcessoDados.h"

#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "common/Montante.h"
#include "db/ErroBD.h"
#include "db/FuncoesSqlite.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace {

QVariant Defeito(bool numerico)
{
    return numerico ? QVariant(0) : QVariant(QString());
}

// Money, read back as a double at 4 decimals, is written as the exact decimal
// it holds; a number past the money range goes as it came.
QVariant ValorCopiado(const QVariant &valor)
{
    if (valor.isNull() || valor.typeId() != QMetaType::Double)
        return valor;
    const std::optional<Montante> m = Montante::DeDoubleVerificado(valor.toDouble());
    return m ? m->ParaVariant() : valor;
}

} // namespace

bool AbreLigacaoSQL(Ligacao &ligacao, const QString &servidor, const QString &baseDados,
                    const QString &login, const QString &password, const QString &tipoLogin,
                    int tempoComando, int tempoLigacao, bool silencioso)
{
    Q_UNUSED(tipoLogin); // a SQL Server login is the only kind
    if (servidor.trimmed().isEmpty())
        return false;
    try {
        ligacao.Fecha();
        ligacao.Abre(servidor, baseDados, login, password, tempoComando, tempoLigacao);
        return true;
    } catch (const ErroBD &e) {
        ligacao.Fecha();
        if (!silencioso)
            frmConversor().Mensagem(TextoFalhaLigacao(servidor, baseDados, e), JanelaConversor::Icone::Erro);
        return false;
    }
}

QVariant LeValorSQL(Ligacao &ligacao, const QString &sql, const QString &coluna, bool numerico)
{
    QVariant resultado = Defeito(numerico);
    Registos r;
    r.Abre(ligacao, sql);
    if (!r.Fim())
        resultado = r.Valor(coluna);
    r.Fecha();
    return resultado;
}

QVariant LeValorCampo(Ligacao &ligacao, const QString &tabela, const QString &coluna,
                      const QString &valorChave, const QString &colunaChave, bool numerico)
{
    QVariant resultado = Defeito(numerico);
    Registos r;
    if (!colunaChave.trimmed().isEmpty()) {
        r.Abre(ligacao, QStringLiteral("Select ") + coluna + QStringLiteral(" from ") + tabela
                            + QStringLiteral(" where ") + colunaChave + QStringLiteral(" = ?"),
               Registos::Modo::Leitura, {QVariant(valorChave)});
    } else {
        r.Abre(ligacao, QStringLiteral("Select ") + coluna + QStringLiteral(" from ") + tabela
                            + QStringLiteral(" where Not ") + coluna + QStringLiteral(" Is NULL"));
    }
    if (!r.Fim()) {
        QVariant v = r.Valor(coluna);
        if (!v.isNull())
            resultado = v;
    }
    r.Fecha();
    return resultado;
}

int32_t ContaRegistos(Ligacao &ligacao, const QString &tabela, const QString &condicao)
{
    try {
        Registos r;
        if (tabela.right(4).toUpper() == QLatin1String(".DBF")) {
            // A table named by its file name: walk the rows.
            r.Abre(ligacao, QStringLiteral("Select * from ") + tabela);
            int32_t n = 0;
            while (!r.Fim()) {
                ++n;
                r.MoveSeguinte();
            }
            return n;
        }
        r.Abre(ligacao, QStringLiteral("Select Count(*) as MContagem from ") + tabela + condicao);
        if (r.Fim())
            return 0;
        return r.Valor(QStringLiteral("MContagem")).toInt();
    } catch (const ErroBD &) {
        return 0;
    }
}

int32_t DuplicaRegisto(Ligacao &ligacao, const QString &tabelaOrigem, int32_t numRegisto,
                       const QString &campoExcluido, const QString &tabelaDestino)
{
    Registos origem;
    origem.Abre(ligacao, QStringLiteral("select * from ") + tabelaOrigem
                             + QStringLiteral(" where numregisto=") + QString::number(numRegisto));
    if (origem.Fim())
        return 0;
    const QString destinoNome = tabelaDestino.trimmed().isEmpty() ? tabelaOrigem : tabelaDestino.trimmed();
    Registos destino;
    destino.Abre(ligacao, QStringLiteral("select * from ") + destinoNome + QStringLiteral(" where 1=0"),
                 Registos::Modo::Actualizacao);
    destino.AdicionaNovo();
    for (int i = 0; i < destino.NumeroCampos(); ++i) {
        const QString nome = destino.Campo(i).nome;
        if (nome.compare(QStringLiteral("NumRegisto"), Qt::CaseInsensitive) == 0
            || nome.compare(campoExcluido, Qt::CaseInsensitive) == 0)
            continue;
        if (!origem.TemCampo(nome))
            continue;
        destino.DefineValor(nome, ValorCopiado(origem.Valor(nome)));
    }
    destino.Actualiza();
    return destino.Valor(QStringLiteral("NumRegisto")).toInt();
}

QVariant ValorOuDefeito(const QVariant &valor, bool numerico, const std::optional<QVariant> &defeito)
{
    if (!valor.isNull())
        return valor;
    if (defeito)
        return *defeito;
    return Defeito(numerico);
}

bool ExecutaSQL(Ligacao &ligacao, const QString &sql)
{
    try {
        ligacao.Executa(sql);
        return true;
    } catch (const ErroBD &) {
        return false;
    }
}

QString ObtemGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QVariant DataHoraActual(const Ligacao &ligacao)
{
    if (ligacao.EhEmbebida())
        return AgoraLocalBD();
    return DataHoraActual(ligacao, QDateTime::currentDateTime());
}

QVariant DataHoraActual(const Ligacao &ligacao, const QDateTime &momento)
{
    if (ligacao.EhEmbebida())
        return TextoDataHoraBD(momento);
    return momento;
}
