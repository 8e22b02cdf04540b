/*
 * Moves n mutually attracting particles by one time step and measures their total energy. Both
 * functions visit each pair once, with j above i.
 */
#include <math.h>

#include "cpu.h"

double body_step(body *b, int n, double dt)
{
    int i, j;
    double moved = 0;
    for (i = 0; i < n; i++)
        for (j = i + 1; j < n; j++) {
            double dx = b[i].x - b[j].x, dy = b[i].y - b[j].y, dz = b[i].z - b[j].z;
            /* The added 0.01 keeps d2 above zero, so two particles at the same point cause no
               division by zero. */
            double d2 = dx * dx + dy * dy + dz * dz + 0.01;
            double mag = dt / (d2 * sqrt(d2));
            b[i].vx -= dx * b[j].m * mag;
            b[i].vy -= dy * b[j].m * mag;
            b[i].vz -= dz * b[j].m * mag;
            b[j].vx += dx * b[i].m * mag;
            b[j].vy += dy * b[i].m * mag;
            b[j].vz += dz * b[i].m * mag;
        }
    /* Positions change only after every pair has updated the velocities, so all pulls are computed
       from the same positions. */
    for (i = 0; i < n; i++) {
        b[i].x += dt * b[i].vx;
        b[i].y += dt * b[i].vy;
        b[i].z += dt * b[i].vz;
        moved += fabs(b[i].vx) + fabs(b[i].vy) + fabs(b[i].vz);
    }
    return moved;
}

double body_energy(const body *b, int n)
{
    double e = 0;
    int i, j;
    for (i = 0; i < n; i++) {
        e += 0.5 * b[i].m * (b[i].vx * b[i].vx + b[i].vy * b[i].vy + b[i].vz * b[i].vz);
        for (j = i + 1; j < n; j++) {
            double dx = b[i].x - b[j].x, dy = b[i].y - b[j].y, dz = b[i].z - b[j].z;
            e -= b[i].m * b[j].m / sqrt(dx * dx + dy * dy + dz * dz + 0.01);
        }
    }
    return e;
}
