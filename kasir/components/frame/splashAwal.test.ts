import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { BRAND_DEEP, HERO, HERO_GRADIENT } from '@/components/theme/warna';
import { ID_SPLASH_AWAL, lepasSplashAwal } from './splashAwal';

const html = readFileSync(path.join(__dirname, '..', '..', 'public', 'index.html'), 'utf8');
const splash = html.slice(html.indexOf(`<div id="${ID_SPLASH_AWAL}"`), html.indexOf('<div id="root">'));

describe("the document's splash", () => {
  it('is the page template, before the root, drawn in the splash colours of the theme', () => {
    expect(html).toContain('%WEB_TITLE%');
    expect(splash.length).toBeGreaterThan(0);
    expect(html.indexOf(`id="${ID_SPLASH_AWAL}"`)).toBeLessThan(html.indexOf('id="root"'));
    // The gradient as expo-linear-gradient draws it before its first layout: start (0,0) to end (1,1) is 135deg.
    expect(splash).toContain(`linear-gradient(135deg, ${HERO_GRADIENT.join(', ')})`);
    for (const colour of [BRAND_DEEP, HERO.glowA, HERO.glowB, HERO.bar]) expect(splash).toContain(`background-color: ${colour}`);
    // Only decoration: no text, nothing a test or a screen reader finds.
    expect(splash).toContain('aria-hidden="true"');
    expect(splash.replace(/<[^>]*>/g, '').trim()).toBe('');
    expect(splash).not.toContain('data-testid');
  });

  it('is removed once and only where it is', () => {
    const removed: string[] = [];
    const doc = {
      getElementById: (id: string) => (id === ID_SPLASH_AWAL && !removed.length ? { remove: () => removed.push(id) } : null),
    };
    lepasSplashAwal(doc);
    lepasSplashAwal(doc);
    expect(removed).toEqual([ID_SPLASH_AWAL]);
    expect(() => lepasSplashAwal(undefined)).not.toThrow();
  });
});
