#pragma once

#include "db/ObservadorServidor.h"

// A server of the tests that lets every statement and call through as the
// engine answers it, installed while it lives (the observer before it put
// back after): a test overrides only what it watches or refuses.
class ObservadorAberto : public ObservadorServidor {
public:
    ObservadorAberto() : anterior_(ObservadorServidor::Instalado()) { ObservadorServidor::Instala(this); }
    ~ObservadorAberto() override { ObservadorServidor::Instala(anterior_); }
    ObservadorAberto(const ObservadorAberto &) = delete;
    ObservadorAberto &operator=(const ObservadorAberto &) = delete;

    std::optional<Recusa> Instrucao(const Ligacao &, int, const QString &, bool) override { return std::nullopt; }
    void Falhou(int) override {}
    void ResultadosFechados(int) override {}
    std::optional<ErroBD> Chamada(int, ChamadaTransaccao) override { return std::nullopt; }
    EstadoTransaccao Estado(int, EstadoTransaccao motor) override { return motor; }
    void Fim(int) override {}

private:
    ObservadorServidor *anterior_;
};
