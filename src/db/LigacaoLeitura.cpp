// A query's rows read in full on the writing connection: the reads of a
// command that writes meanwhile, and its per-row look-ups (Registos read at
// once, ComandoPreparado::Consulta). Without row versioning SQL Server may
// meet a lock another session holds while it sends the rows: the fetch then
// fails with the lock time-out (1222) after some rows came. Nothing of the
// read is kept, so the rows read so far are dropped and the query runs
// again, for as long as a statement refused at execute is sent again (the
// same wait, said on the status line past its first second), and as it,
// inside a group only while the server still holds the transaction.
//
// Every row of a query the layer reads, whichever way, has its values read
// here (LeLinha): a decimal of the ODBC path by the layer itself, whole, or
// an error naming its column.

#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/EsperaBloqueio.h"
#include "db/LinhasLidas.h"
#include "db/ValorBD.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <vector>

Ligacao::Lidas Ligacao::LeTudo(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros)
{
    EsperaServidor espera = NovaEspera();
    for (;;) {
        if (const auto erro = EnviaPreparada(q, texto, parametros, 0, &espera)) {
            // What the failed statement left pending goes before the error
            // asks the server anything.
            Descarta(q);
            LancaErro(*erro);
        }
        Lidas lidas;
        lidas.campos = q.record();
        const std::vector<LeituraColuna> leituras = Leituras(lidas.campos);
        std::optional<ErroBD> erro;
        bool perdida = false; // the tests' model of SQL Server rolled the transaction back with it
        for (;;) {
            if (auto recusa = CapturaSql::Busca(sessao_, static_cast<long>(lidas.linhas.size()))) {
                perdida = recusa->transaccaoPerdida;
                erro = ErroDoServidor(recusa->erro.Numero(), recusa->erro.Descricao());
                break;
            }
            if (!q.next())
                break;
            std::vector<QVariant> linha;
            if (auto invalido = LeLinha(q, leituras, linha)) {
                // The layer's own refusal: the server neither failed nor lost anything.
                Descarta(q);
                throw *invalido;
            }
            lidas.linhas.push_back(std::move(linha));
            LinhasLidas::Conta();
        }
        // A fetch that failed half way (a time-out, a lock) is an error, not fewer rows.
        if (!erro && q.lastError().isValid())
            erro = ErroDaConsulta(q);
        if (!erro) {
            // No cursor stays open on the connection (SQL Server without MARS).
            q.finish();
            ResultadosFechados();
            return lidas;
        }
        FalhaNaBusca(erro->Numero());
        Descarta(q);
        if (perdida)
            PerdeTransaccaoNoMotor();
        if (embebida_ || erro->TipoErro() != ErroBD::Tipo::Bloqueio || !OutraVezAposBloqueio(*erro, espera, 0))
            LancaErro(*erro);
    }
}

std::vector<LeituraColuna> Ligacao::Leituras(const QSqlRecord &campos) const
{
    std::vector<LeituraColuna> leituras(static_cast<std::size_t>(campos.count()), LeituraColuna::Valor);
    if (!embebida_)
        for (std::size_t c = 0; c < leituras.size(); ++c)
            leituras[c] = LeituraDe(campos.field(static_cast<int>(c)));
    return leituras;
}

std::optional<ErroBD> Ligacao::LeLinha(QSqlQuery &q, const std::vector<LeituraColuna> &leituras,
                                       std::vector<QVariant> &linha) const
{
    linha.resize(leituras.size());
    for (std::size_t c = 0; c < leituras.size(); ++c) {
        const int coluna = static_cast<int>(c);
        QVariant valor;
        if (leituras[c] == LeituraColuna::Decimal) {
            // Qt reads the columns before it first, each in turn (the one
            // read here before it again, which the driver answers with no
            // data): the driver is asked in column order.
            if (coluna > 0)
                q.value(coluna - 1);
            QByteArray texto;
            ExecucaoOdbc::ErroOdbc e;
            switch (ExecucaoOdbc::LeDecimal(q, coluna, texto, e)) {
            case ExecucaoOdbc::Decimal::Lido: valor = QString::fromLatin1(texto); break;
            case ExecucaoOdbc::Decimal::Nulo: linha[c] = QVariant(); continue;
            case ExecucaoOdbc::Decimal::Falhou: return Erro(e.numero ? e.numero : ErrosBD::Generico, e.texto);
            case ExecucaoOdbc::Decimal::Cortado:
                return Erro(ErrosBD::Generico,
                            QStringLiteral("O driver ODBC deu cortado o valor da coluna \"%1\" (\"%2\"), que não foi "
                                           "lido.")
                                .arg(q.record().fieldName(coluna), QString::fromLatin1(texto)));
            }
        } else {
            valor = q.value(coluna);
        }
        bool excede = false;
        if (std::optional<QVariant> v = ValorDaBD(valor, leituras[c], excede)) {
            linha[c] = std::move(*v);
            continue;
        }
        const QString nome = q.record().fieldName(coluna);
        if (!excede)
            return Erro(ErrosBD::Generico, QStringLiteral("O valor \"%1\" da coluna \"%2\" não é um número decimal.")
                                               .arg(valor.toString(), nome));
        // The program's overflow, as a sum past the range: not the engine's number 6.
        return ErroBD(ErrosBD::Excesso,
                      QStringLiteral("Capacidade excedida: o valor %1 da coluna \"%2\" fica fora do intervalo dos "
                                     "valores monetários (de -922337203685477.5808 a 922337203685477.5807). (%3)")
                          .arg(valor.toString(), nome, NomeDaBase()),
                      ErroBD::Tipo::Excesso, baseDados_);
    }
    return std::nullopt;
}
